// Bytes as hexadecimal pairs ("90 3C 40"), so a failed comparison of records
// or MIDI output reads as the bytes themselves.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace stepstaff::test {

inline std::string hex(const std::vector<uint8_t>& b) {
  std::string s;
  char buf[4];
  for (uint8_t x : b) {
    std::snprintf(buf, sizeof buf, "%02X ", x);
    s += buf;
  }
  if (!s.empty()) s.pop_back();
  return s;
}

}  // namespace stepstaff::test
