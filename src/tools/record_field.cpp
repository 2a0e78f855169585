#include "tools/record_field.h"

#include <algorithm>

#include "song/record.h"
#include "song/track.h"
#include "tools/event_rows.h"

namespace stepstaff {

namespace {

bool note_layout(const uint8_t* curd) { return curd[0] <= 0x80; }
bool one_data_byte(const uint8_t* curd) { return curd[0] >= 0xC0 && curd[0] < 0xE0; }

}  // namespace

bool field_editable(const uint8_t* curd, int item) {
  uint8_t b = curd[0];
  if (b >= 0xF0 || (b > 0x80 && b < 0xA0)) return false;
  if (item == kItemNote) return note_layout(curd);
  if (item == kItemGt) return !one_data_byte(curd);
  return item == kItemVel || item == kItemSt;
}

long field_value(const uint8_t* curd, int item) {
  switch (item) {
    case kItemNote: return curd[0];
    case kItemVel: return curd[1];
    case kItemGt: return note_layout(curd) ? static_cast<long>(gt_of(curd)) : curd[2];
    default: return st_of(curd);
  }
}

long field_limit(const uint8_t* curd, int item) {
  switch (item) {
    case kItemNote: return 0x80;
    case kItemVel: return 127;
    case kItemGt: return note_layout(curd) ? kMaxGate : 127;
    default: return kMaxStep;
  }
}

FieldChange set_field(uint8_t* curd, int item, long value) {
  if (!field_editable(curd, item) || value < 0 || value > field_limit(curd, item))
    return FieldChange::kRefused;
  // A note of level 0 is a note-off in a file: saved, it would be lost.
  if (item == kItemVel && curd[0] < 0x80 && value == 0) return FieldChange::kRefused;
  ONP r;
  read_curd(curd, &r);
  // A channel message keeps its second data byte where a note has its gate.
  if (!note_layout(curd)) r.gt = curd[2];
  switch (item) {
    case kItemNote: r.note = static_cast<uint8_t>(value); break;
    case kItemVel: r.level = static_cast<uint8_t>(value); break;
    case kItemGt: r.gt = static_cast<uint16_t>(value); break;
    default: r.st = static_cast<int32_t>(value); break;
  }
  uint8_t bytes[8];
  int n = encode_onp(r, bytes);
  if (n == size_of(curd) && std::equal(bytes, bytes + n, curd)) return FieldChange::kDone;
  return rewrite_record(curd, bytes, n) ? FieldChange::kDone : FieldChange::kNoRoom;
}

}  // namespace stepstaff
