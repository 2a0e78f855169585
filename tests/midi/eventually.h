// Waits for a condition, up to a generous limit: a readiness wait for
// threads and outside processes, never a timing check.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace stepstaff::test {

using Bytes = std::vector<uint8_t>;

inline bool eventually(const std::function<bool()>& cond, int limit_ms = 15000) {
  for (int waited = 0; waited < limit_ms; waited += 5) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return cond();
}

}  // namespace stepstaff::test
