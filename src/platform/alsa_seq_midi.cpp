#include "platform/alsa_seq_midi.h"

#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host_midi_ports.h"

namespace stepstaff::platform {

namespace {
constexpr const char* kName = "stepstaff";

// RtMidi names ports "client:port client-number:port-number".
bool loopback_or_ours(const std::string& name) {
  return name.rfind(kName, 0) == 0 || name.rfind("Midi Through", 0) == 0 ||
         name.rfind("System", 0) == 0;
}

// The ports of an RtMidi object, with the one the setting (or the default
// rule) picks; -1 for none.
int pick(RtMidi& rt, const char* setting) {
  const std::string want = env_setting(setting);
  // "builtin" names the synthesizer, not a port: nothing is connected.
  if (want == "builtin" && std::string(setting) == "STEPSTAFF_MIDI_OUT") return -1;
  std::vector<PortInfo> ports;
  const unsigned n = rt.getPortCount();
  for (unsigned i = 0; i < n; ++i) {
    const std::string name = rt.getPortName(i);
    // Kernel clients (hardware) have numbers below 128.
    const size_t sp = name.rfind(' ');
    const bool hw = sp != std::string::npos && std::atoi(name.c_str() + sp + 1) < 128;
    ports.push_back({name, hw, loopback_or_ours(name)});
  }
  const int i = choose_port(ports, want);
  if (i < 0 && !want.empty())
    std::fprintf(stderr, "stepstaff: no ALSA MIDI port matches %s=%s\n", setting, want.c_str());
  return i;
}

// The name of the port connected to, or "" when only our own port was made.
std::string open_port(RtMidi& rt, const char* setting) {
  const int i = pick(rt, setting);
  if (i < 0) {
    rt.openVirtualPort(kName);
    return {};
  }
  std::string name = rt.getPortName(static_cast<unsigned>(i));
  rt.openPort(static_cast<unsigned>(i), kName);  // our port, connected to it
  return name;
}
}  // namespace

AlsaSeqMidiDevice::AlsaSeqMidiDevice() = default;
AlsaSeqMidiDevice::~AlsaSeqMidiDevice() { close(); }

bool AlsaSeqMidiDevice::open() {
  if (is_open()) return true;
  // Without the sequencer device RtMidi would only print its own complaint.
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) {
    set_message("ALSA: no sequencer (/dev/snd/seq)");
    return false;
  }
  try {
    in_ = std::make_unique<RtMidiIn>(RtMidi::LINUX_ALSA, kName);
    out_ = std::make_unique<RtMidiOut>(RtMidi::LINUX_ALSA, kName);
    in_->ignoreTypes(false, false, true);
    in_->setCallback(&AlsaSeqMidiDevice::on_message, this);
    open_port(*in_, "STEPSTAFF_MIDI_IN");
    output_peer_ = open_port(*out_, "STEPSTAFF_MIDI_OUT");
  } catch (const RtMidiError& e) {
    set_message("ALSA: " + e.getMessage());
    in_.reset();
    out_.reset();
    return false;
  }
  failed_ = false;
  framer_.reset();
  set_message("");
  return true;
}

void AlsaSeqMidiDevice::close() {
  std::lock_guard<std::mutex> l(send_mutex_);
  if (in_) in_->cancelCallback();
  in_.reset();
  out_.reset();
}

bool AlsaSeqMidiDevice::is_open() const { return in_ && out_; }

void AlsaSeqMidiDevice::on_message(double, std::vector<unsigned char>* msg, void* arg) {
  auto* self = static_cast<AlsaSeqMidiDevice*>(arg);
  // RtMidi calls back as the sequencer hands the event over: one stamp for
  // the message.
  const uint64_t at = stamp_now();
  for (unsigned char b : *msg) self->deliver(b, at);
}

void AlsaSeqMidiDevice::send(uint8_t byte) {
  std::lock_guard<std::mutex> l(send_mutex_);
  if (!out_ || failed_) return;
  const std::span<const uint8_t> msg = framer_.push(byte);
  if (msg.empty()) return;
  try {
    out_->sendMessage(msg.data(), msg.size());
  } catch (const RtMidiError& e) {
    failed_ = true;
    announce_loss("ALSA: " + e.getMessage() + "; MIDI output is discarded");
  }
}

}  // namespace stepstaff::platform
