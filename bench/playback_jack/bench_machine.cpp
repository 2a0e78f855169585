#include "bench_machine.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/host_midi.h"

namespace stepstaff::bench {

RecordingTimer::RecordingTimer(size_t capacity) {
  // Reserved up front: the timer thread must not allocate while it runs.
  late_.reserve(capacity);
  busy_.reserve(capacity);
}

void RecordingTimer::set_handler(std::function<void()> handler) {
  if (!handler) {
    thread_.set_handler({});
    installed_ = false;
    return;
  }
  if (!installed_) {
    // A fresh install starts a fresh grid: the next call is its first.
    first_deadline_ = 0;
    installed_ = true;
  }
  thread_.set_handler([this, h = std::move(handler)] {
    const int64_t start = platform::monotonic_ns();
    h();
    record(thread_.current_deadline_ns(), start, platform::monotonic_ns());
  });
}

void RecordingTimer::set_count(uint32_t count) {
  count_ = count;
  thread_.set_count(count);
}

void RecordingTimer::record(int64_t deadline, int64_t start, int64_t end) {
  if (first_deadline_ == 0) {
    first_deadline_ = deadline;
    first_count_ = count_.load();
    origin_ = deadline - platform::timer_grid::counts_to_ns(platform::timer_grid::effective_count(count_));
  }
  last_deadline_ = deadline;
  if (late_.size() < late_.capacity()) {
    late_.push_back(start - deadline);
    busy_.push_back(end - start);
  }
  calls_.fetch_add(1);
}

BenchMachine::BenchMachine(size_t timer_capacity)
    : start_ns_(platform::monotonic_ns()),
      board_(platform::make_host_board()),
      serial_(platform::make_host_serial()),
      timer_(timer_capacity) {}

BenchMachine::~BenchMachine() { timer_.stop(); }

void BenchMachine::delay_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t BenchMachine::now_us() { return static_cast<uint64_t>((platform::monotonic_ns() - start_ns_) / 1000); }

void BenchMachine::exit_program(int code) { std::exit(code); }

}  // namespace stepstaff::bench
