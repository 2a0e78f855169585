#include "song/meta_records.h"

#include <algorithm>

#include "song/record.h"
#include "song/track.h"

namespace stepstaff {


std::vector<uint8_t> meta_record(uint8_t type, const std::vector<uint8_t>& data) {
  // Only the short records of this file are built here: length below 128.
  uint8_t len = static_cast<uint8_t>(data.size());
  std::vector<uint8_t> rec(data.size() + 7);
  rec[0] = 0xFF;
  rec[1] = type;
  rec[2] = len;
  std::copy(data.begin(), data.end(), rec.begin() + 3);
  uint8_t* trailer = rec.data() + 3 + len;
  trailer[0] = 0xFF;
  trailer[1] = static_cast<uint8_t>(3 + len);
  trailer[2] = 0x00;  // trailer end
  trailer[3] = 0x00;  // step
  return rec;
}

std::vector<uint8_t> beat_record(int rithm) {
  uint8_t nn = 4, dd = 2;
  if (rithm >= 1 && rithm <= 4) {
    nn = static_cast<uint8_t>(rithm);
  } else if (rithm >= 5 && rithm <= 7) {
    static const uint8_t kEighths[3] = {3, 6, 12};
    nn = kEighths[rithm - 5];
    dd = 3;
  }
  return meta_record(0x58, {nn, dd, 0, 0});
}

std::vector<uint8_t> code_record(int code) {
  int sf = 0;
  if (code >= 1 && code <= 6) sf = code - 1;
  else if (code >= 7 && code <= 11) sf = -(code - 6);
  return meta_record(0x59, {static_cast<uint8_t>(sf), 0});
}

std::vector<uint8_t> tempo_record(uint32_t tempo) {
  return meta_record(0x51, {static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                            static_cast<uint8_t>(tempo)});
}

uint8_t* find_tempo() {
  uint8_t* p = get_topcurd(0);
  uint8_t* end = p + Data_width[0];
  while (p < end && *p != kEndOfTrack) {
    if (p[0] == 0xFF && p[1] == 0x51) return p;
    p += size_of(p);
  }
  return nullptr;
}

uint8_t* opening_tempo(uint8_t* p, const uint8_t* end) {
  while (p < end && *p != kEndOfTrack) {
    if (p[0] == 0xFF && p[1] == 0x51) return p;
    if (st_of(p) != 0) break;
    p += size_of(p);
  }
  return nullptr;
}

uint32_t opening_tempo_value() {
  uint8_t* t = opening_tempo(Setup_records.data(), Setup_records.data() + Setup_records.size());
  if (!t) t = opening_tempo(get_topcurd(0), get_topcurd(0) + Data_width[0]);
  return t ? (uint32_t{t[3]} << 16) | (uint32_t{t[4]} << 8) | t[5] : 0;
}

uint8_t* entry_point(uint8_t* curd, uint32_t tonty) {
  if (tonty != 0 || !curd) return curd;
  while (curd[0] == 0xFF && st_of(curd) == 0) curd = inc_curd(curd);
  return curd;
}

bool insert_record(uint8_t* curd, const std::vector<uint8_t>& rec) {
  return insert_bytes(curd, rec.data(), static_cast<long>(rec.size()));
}

}  // namespace stepstaff
