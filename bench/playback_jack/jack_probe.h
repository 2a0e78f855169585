// A second JACK client in the benchmark: it logs every period's frame and
// times as the server's clock model gives them, and stamps clock markers
// into the capture, so the capture's own count of frames (it counts the
// periods it ran) can be tied to the server's frames and times.
#pragma once
#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff::bench {

class JackProbe {
 public:
  ~JackProbe();
  // Joins the server of JACK_DEFAULT_SERVER as client name with one MIDI
  // output port, "marker", connected to capture_port.
  // Keeps the first max_cycles periods' figures.
  bool open(const std::string& name, const std::string& capture_port, size_t max_cycles, std::string* error);
  void close();

  uint32_t sample_rate() const;
  uint32_t period() const;
  // The first port whose full name matches the regular expression, "" for none.
  std::string find_port(const std::string& pattern) const;
  bool connected(const std::string& from, const std::string& to) const;
  // The server frame at a monotonic time, from the server's own clock
  // model (the one a client stamps its output with).
  uint32_t frame_at(int64_t monotonic_ns) const;
  // JACK's microsecond clock (CLOCK_MONOTONIC_RAW on Linux) minus the
  // monotonic clock the timer thread runs on, in microseconds.
  int64_t clock_offset_us() const;

  // From now on a marker, F0 7D s2 s1 s0 F7 with its number s, goes out at
  // the start of every period whose count is a multiple of every_periods.
  void start_markers(int every_periods);
  void stop_markers() { marking_ = false; }
  // The markers written so far: number i went out at frame markers()[i].
  std::vector<uint32_t> markers() const;

  struct Cycle {
    uint32_t frames;                // the period's first frame
    uint64_t start_us, next_us;     // its start and the next one's, JACK time
  };
  // The periods logged so far (read once the probe is closed).
  const std::vector<Cycle>& cycles() const { return cycles_; }

 private:
  static int process(jack_nframes_t frames, void* self);

  static constexpr int kMaxMarkers = 1 << 16;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::atomic<bool> marking_{false};
  std::atomic<int> every_{1}, written_{0};
  uint64_t periods_ = 0;  // counted by the process thread
  std::array<uint32_t, kMaxMarkers> frames_{};
  std::vector<Cycle> cycles_;
};

}  // namespace stepstaff::bench
