// The board on the ALSA sequencer, through RtMidi: an input and an output
// port named "stepstaff". Exclusive messages and clock come in (the receive
// handler drops what it does not want); active sensing is left out.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi_device.h"
#include "platform/midi_framer.h"

class RtMidiIn;
class RtMidiOut;

namespace stepstaff::platform {

class AlsaSeqMidiDevice : public MidiDevice {
 public:
  AlsaSeqMidiDevice();
  ~AlsaSeqMidiDevice() override;

  bool open() override;
  void close() override;
  bool is_open() const override;
  void send(uint8_t byte) override;
  // The port the output was connected to when it opened; "" for none.
  const std::string& output_peer() const { return output_peer_; }

 private:
  static void on_message(double stamp, std::vector<unsigned char>* msg, void* self);

  std::unique_ptr<RtMidiIn> in_;
  std::unique_ptr<RtMidiOut> out_;
  std::mutex send_mutex_;
  MidiFramer framer_;
  std::string output_peer_;
  bool failed_ = false;  // an output error was reported; later output is discarded
};

}  // namespace stepstaff::platform
