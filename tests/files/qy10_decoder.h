// Reads a QY10 bulk dump back from the bytes a MIDI port received, the way
// the device would take it apart: the exclusive frames, the blocks with
// their byte counts and checksums, the hexadecimal characters. Written from
// the message format alone, apart from the program's encoder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff::test {

struct TimedByte {
  uint64_t us = 0;
  uint8_t byte = 0;
};

struct DumpBlock {
  uint64_t count_us = 0;       // when its byte count arrived
  std::vector<uint8_t> data;   // the data bytes the count announced
  uint8_t checksum = 0;
};

struct DecodedDump {
  std::string error;           // empty when the frames were well formed
  std::vector<DumpBlock> blocks;
  uint64_t sequence_end_us = 0;   // the F7 of the sequence data
  uint64_t setup_start_us = 0;    // the F0 of the set-up message
  uint64_t setup_data_us = 0;     // its first data byte
  std::vector<uint8_t> setup;     // the set-up message's data bytes
  uint8_t setup_checksum = 0;
  size_t bytes_used = 0;          // how many received bytes the two messages took
};

inline bool sums_to_128(const std::vector<uint8_t>& data, uint8_t checksum) {
  unsigned sum = checksum;
  for (uint8_t b : data) sum += b;
  return sum % 128 == 0;
}

inline DecodedDump decode_dump(const std::vector<TimedByte>& in) {
  DecodedDump d;
  size_t i = 0;
  auto take = [&](uint8_t* b) {
    if (i >= in.size()) return false;
    *b = in[i++].byte;
    return true;
  };
  auto expect = [&](std::initializer_list<uint8_t> bytes, const char* what) {
    for (uint8_t want : bytes) {
      uint8_t b;
      if (!take(&b) || b != want) {
        d.error = std::string("bad ") + what + " at byte " + std::to_string(i);
        return false;
      }
    }
    return true;
  };
  if (!expect({0xF0, 0x43, 0x00, 0x0A}, "sequence start")) return d;
  for (;;) {
    uint8_t hi;
    if (!take(&hi)) return d.error = "sequence data not closed", d;
    if (hi == 0xF7) {
      d.sequence_end_us = in[i - 1].us;
      break;
    }
    DumpBlock blk;
    blk.count_us = in[i - 1].us;
    uint8_t lo;
    if (hi > 0x7F || !take(&lo) || lo > 0x7F) return d.error = "bad byte count", d;
    size_t n = size_t(hi) << 7 | lo;
    for (size_t k = 0; k < n; ++k) {
      uint8_t b;
      if (!take(&b) || b > 0x7F) return d.error = "block cut short", d;
      blk.data.push_back(b);
    }
    if (!take(&blk.checksum) || blk.checksum > 0x7F) return d.error = "no checksum", d;
    d.blocks.push_back(blk);
  }
  if (i >= in.size()) return d.error = "no set-up message", d;
  d.setup_start_us = in[i].us;
  if (!expect({0xF0, 0x43, 0x00, 0x7E}, "set-up start")) return d;
  uint8_t hi, lo;
  if (!take(&hi) || !take(&lo)) return d.error = "no set-up count", d;
  size_t n = size_t(hi) << 7 | lo;
  if (i < in.size()) d.setup_data_us = in[i].us;
  for (size_t k = 0; k < n; ++k) {
    uint8_t b;
    if (!take(&b) || b > 0x7F) return d.error = "set-up cut short", d;
    d.setup.push_back(b);
  }
  if (!take(&d.setup_checksum) || !expect({0xF7}, "set-up end")) return d;
  d.bytes_used = i;
  return d;
}

inline int hex_digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The stream the blocks carry: each block's characters after its ten-byte
// header, two to a byte. False when a character is not a hexadecimal digit.
inline bool block_stream(const DumpBlock& b, std::vector<uint8_t>& out) {
  if (b.data.size() < 10 || (b.data.size() - 10) % 2) return false;
  for (size_t k = 10; k < b.data.size(); k += 2) {
    int h = hex_digit(b.data[k]), l = hex_digit(b.data[k + 1]);
    if (h < 0 || l < 0) return false;
    out.push_back(uint8_t(h << 4 | l));
  }
  return true;
}

// The tracks of a stream: the bytes between each F0 nn and its F2, filler
// (F8 between tracks and after the last) left out.
inline std::vector<std::vector<uint8_t>> stream_tracks(const std::vector<uint8_t>& s) {
  std::vector<std::vector<uint8_t>> tracks;
  size_t i = 0;
  for (;;) {
    while (i < s.size() && s[i] == 0xF8) ++i;
    if (i + 1 >= s.size() || s[i] != 0xF0) break;
    std::vector<uint8_t> t = {s[i], s[i + 1]};
    i += 2;
    // Events are read whole, so a data byte of F2 is not taken for the end.
    while (i < s.size() && s[i] != 0xF2) {
      uint8_t b = s[i];
      size_t len = (b >= 0xA0 && b <= 0xBF) ? 2 : (b >= 0xC0 && b <= 0xCF) ? 3
                 : (b >= 0xD0 && b <= 0xDF) ? 4 : (b == 0xFC || b == 0xFE) ? 2 : 1;
      for (size_t k = 0; k < len && i < s.size(); ++k) t.push_back(s[i++]);
    }
    if (i < s.size()) t.push_back(s[i++]);
    tracks.push_back(t);
  }
  return tracks;
}

}  // namespace stepstaff::test
