#include "score/control_records.h"

#include <cstddef>

#include "platform/console.h"
#include "screen/color.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

namespace {

void add_step(RecordBytes& rec, uint32_t step) {
  uint8_t vlq[4];
  int n = put_vlq(step, vlq);
  rec.insert(rec.end(), vlq, vlq + n);
}

// The cursor can stand on a track's end behind records of step 0 (moving on
// from a control at the end). A record put in there joins their time
// position, so the cursor goes back to that position's start.
void cursor_to_position_start() {
  while (size_of_prv(Curd) > 0 && st_of_prv(Curd) == 0) Curd -= size_of_prv(Curd);
}

bool insert_record(uint8_t* at, const RecordBytes& rec) {
  if (rec.empty() || !insert_bytes(at, rec.data(), long(rec.size()))) return false;
  cursor_to_position_start();
  return true;
}

}  // namespace

RecordBytes channel_record(uint8_t kind, uint8_t first, uint8_t second, uint32_t step) {
  RecordBytes rec{kind, uint8_t(first & 0x7F), uint8_t(second & 0x7F)};
  add_step(rec, step);
  return rec;
}

RecordBytes tempo_record(int bpm, uint32_t step) {
  if (bpm < 1 || bpm > 399) return {};
  const uint32_t t = 60'000'000u / uint32_t(bpm);
  const uint8_t data[3] = {uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t)};
  RecordBytes rec(3 + 3 + 12);
  rec.resize(std::size_t(encode_meta(0x51, data, 3, step, rec.data())));
  return rec;
}

RecordBytes exclusive_record(const uint8_t* data, int n, uint32_t step) {
  if (n < 1 || n > kMaxExclusiveData - 1) return {};
  RecordBytes body(data, data + n);
  body.push_back(0xF7);
  RecordBytes rec(body.size() + 12);
  int size = encode_exclusive(0xF0, body.data(), int(body.size()), step, rec.data());
  if (size < 0) return {};
  rec.resize(std::size_t(size));
  return rec;
}

RecordBytes text_record(int type, const char* text, int n, uint32_t step) {
  if (n < 1 || n > kMaxMetaData) return {};
  RecordBytes rec(std::size_t(n) + 12);
  int size = encode_meta(uint8_t(type), reinterpret_cast<const uint8_t*>(text), n, step, rec.data());
  if (size < 0) return {};
  rec.resize(std::size_t(size));
  return rec;
}

void entry_colour() { platform::con::textattr(T_report); }

bool insert_control(const RecordBytes& rec) { return insert_record(go_ctrl(Curd), rec); }

bool insert_at_cursor(const RecordBytes& rec) { return insert_record(Curd, rec); }

}  // namespace stepstaff
