#include "platform/latency_trace.h"

#include <time.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace stepstaff::platform {

namespace {

std::FILE* trace_file = nullptr;
std::mutex trace_mutex;  // bytes come on the MIDI reader's thread, frames on the program's

int64_t monotonic_now_ns() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Passes everything to the board it wraps; the bytes it delivers are traced
// on their way to the program's receiver and mask.
class TracedBoard : public MidiDevice {
 public:
  explicit TracedBoard(std::unique_ptr<MidiDevice> inner) : inner_(std::move(inner)) {
    relay_from(*inner_, [](uint8_t b) {
      const int64_t ns = monotonic_now_ns();
      std::lock_guard<std::mutex> l(trace_mutex);
      if (trace_file) std::fprintf(trace_file, "midi %" PRId64 " %02X\n", ns, b);
    });
    inner_->set_masked(false);
  }
  ~TracedBoard() override { inner_->close(); }

  bool open() override { return inner_->open(); }
  void close() override { inner_->close(); }
  bool is_open() const override { return inner_->is_open(); }
  void send(uint8_t byte) override { inner_->send(byte); }
  std::string message() const override { return inner_->message(); }

 private:
  std::unique_ptr<MidiDevice> inner_;
};

}  // namespace

bool open_latency_trace() {
  if (trace_file) return true;
  const char* path = std::getenv("STEPSTAFF_TRACE");
  if (!path || !*path) return false;
  trace_file = std::fopen(path, "w");
  if (!trace_file) {
    std::fprintf(stderr, "stepstaff: cannot write the trace %s: %s\n", path, std::strerror(errno));
    return false;
  }
  return true;
}

bool latency_trace_on() { return trace_file != nullptr; }

void close_latency_trace() {
  std::lock_guard<std::mutex> l(trace_mutex);
  if (trace_file) std::fclose(trace_file);
  trace_file = nullptr;
}

std::unique_ptr<MidiDevice> traced_board(std::unique_ptr<MidiDevice> board) {
  if (!trace_file) return board;
  return std::make_unique<TracedBoard>(std::move(board));
}

void trace_frame(uint64_t gen) {
  if (!trace_file) return;
  const int64_t ns = monotonic_now_ns();
  std::lock_guard<std::mutex> l(trace_mutex);
  if (!trace_file) return;
  std::fprintf(trace_file, "frame %" PRId64 " %" PRIu64 "\n", ns, gen);
  std::fflush(trace_file);  // after the stamp, so the write is not in the figure
}

}  // namespace stepstaff::platform
