// What the simulated machine's board sent, as the built-in synthesizer
// sounds it: rendered after the fact on virtual time, each message at the
// frame of the moment it was sent.
#include <algorithm>
#include <vector>

#include "platform/midi_framer.h"
#include "platform/sim_machine.h"
#include "platform/synth_schedule.h"
#include "platform/wav_writer.h"

namespace stepstaff::platform {

namespace {
constexpr uint64_t kUnitsPerFrame = kSimUnitsPerUs * 1'000'000 / kSynthRate;
static_assert(kUnitsPerFrame * kSynthRate == kSimUnitsPerUs * 1'000'000);

struct TimedMessage {
  int64_t due;
  std::vector<uint8_t> bytes;
};

class ListEvents : public SynthEvents {
 public:
  explicit ListEvents(std::vector<TimedMessage> list) : list_(std::move(list)) {}
  bool next_due(int64_t* due) override {
    if (next_ == list_.size()) return false;
    *due = list_[next_].due;
    return true;
  }
  void play_next(SynthEngine& engine) override { engine.play(list_[next_++].bytes); }

 private:
  std::vector<TimedMessage> list_;
  size_t next_ = 0;
};
}  // namespace

bool SimMachine::write_audio(const std::string& path, std::string* error) const {
  std::unique_ptr<SynthEngine> engine = SynthEngine::create(error);
  if (!engine) return false;
  std::vector<TimedMessage> list;
  MidiFramer framer;
  for (const TimedByte& b : synth_input_) {
    const std::span<const uint8_t> msg = framer.push(b.byte);
    if (!msg.empty()) list.push_back({int64_t(b.units / kUnitsPerFrame), {msg.begin(), msg.end()}});
  }
  ListEvents events(std::move(list));
  SynthScheduler scheduler(*engine);
  WavWriter wav;
  if (!wav.open(path, kSynthRate, error)) return false;
  const int64_t total = int64_t(now_ / kUnitsPerFrame);
  constexpr int kChunk = 4096;
  std::vector<float> left(kChunk), right(kChunk);
  for (int64_t at = 0; at < total; at += kChunk) {
    const int n = int(std::min<int64_t>(kChunk, total - at));
    scheduler.render(events, at, left.data(), right.data(), n);
    wav.write(left.data(), right.data(), n);
  }
  return wav.close(error);
}

}  // namespace stepstaff::platform
