// A headless machine for benchmarks: the real timer thread and the host's
// MIDI board, no window. The timer notes how late each period's handler
// call came, so a run can show the wake-up lateness of its own playback.
#pragma once
#include <atomic>
#include <memory>
#include <vector>

#include "platform/machine.h"
#include "platform/timer_thread.h"

namespace stepstaff::bench {

// The timer thread with each handler call timed: lateness after the
// period's deadline and time spent in the handler.
class RecordingTimer : public platform::IntervalTimer {
 public:
  explicit RecordingTimer(size_t capacity);
  void set_handler(std::function<void()> handler) override;
  void set_count(uint32_t count) override;
  void set_masked(bool masked) override { thread_.set_masked(masked); }
  bool masked() const override { return thread_.masked(); }
  uint64_t late_us() const override { return thread_.late_us(); }

  // Filled by the timer thread; read these once the handler is removed.
  const std::vector<int64_t>& late_ns() const { return late_; }
  const std::vector<int64_t>& busy_ns() const { return busy_; }
  size_t calls() const { return calls_.load(); }
  // The first period of the handler installed last began here.
  int64_t origin_ns() const { return origin_.load(); }
  int64_t first_deadline_ns() const { return first_deadline_.load(); }
  int64_t last_deadline_ns() const { return last_deadline_.load(); }
  uint32_t first_count() const { return first_count_.load(); }
  bool realtime() const { return thread_.realtime(); }
  uint64_t skipped_periods() const { return thread_.skipped_periods(); }
  void stop() { thread_.stop(); }

 private:
  void record(int64_t deadline, int64_t start, int64_t end);

  platform::TimerThread thread_;
  std::vector<int64_t> late_, busy_;
  std::atomic<size_t> calls_{0};
  std::atomic<uint32_t> count_{65536};
  std::atomic<uint32_t> first_count_{0};
  std::atomic<int64_t> origin_{0}, first_deadline_{0}, last_deadline_{0};
  bool installed_ = false;
};

class BenchMachine : public platform::Machine {
 public:
  explicit BenchMachine(size_t timer_capacity);
  ~BenchMachine() override;
  std::string name() const override { return "bench"; }
  platform::IntervalTimer& timer() override { return timer_; }
  platform::MidiDevice& board() override { return *board_; }
  platform::MidiDevice& serial() override { return *serial_; }
  void delay_ms(int ms) override;
  void wait_input(int max_ms) override { delay_ms(max_ms); }
  void pump() override {}
  uint64_t now_us() override;
  [[noreturn]] void exit_program(int code) override;

  RecordingTimer& recording_timer() { return timer_; }

 private:
  int64_t start_ns_;
  std::unique_ptr<platform::MidiDevice> board_, serial_;
  RecordingTimer timer_;  // after the devices: it stops before they close
};

}  // namespace stepstaff::bench
