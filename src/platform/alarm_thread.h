// The real machine's alarm: a thread that sleeps to the armed time on the
// monotonic clock and rings the handler there.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/alarm.h"

namespace stepstaff::platform {

class AlarmThread : public Alarm {
 public:
  // origin_ns: the monotonic time of the machine's now_us() 0.
  explicit AlarmThread(int64_t origin_ns);
  ~AlarmThread() override;

  void set_handler(void (*handler)()) override;
  void arm(uint64_t at_us) override;
  void disarm() override;
  // Ends the thread; false when it did not end within timeout_ms (it is then
  // left to end with the process).
  bool stop(int timeout_ms = 500);

 private:
  void run();
  // Sleeps to deadline_ns; false when the arming changed meanwhile.
  bool sleep_until(int64_t deadline_ns, uint64_t seen);

  const int64_t origin_ns_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<void (*)()> handler_{nullptr};
  // Under mutex_ (read without it only to notice a change).
  int64_t deadline_ns_ = 0;
  bool armed_ = false;
  std::atomic<uint64_t> changes_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace stepstaff::platform
