#include "song/record.h"

#include <cstring>

#include "platform/irq.h"
#include "song/note_value.h"
#include "song/track.h"

namespace stepstaff {

namespace {


bool is_long_status(uint8_t b) { return b == 0xF0 || b == 0xF7 || b == 0xFF; }

// A 1- or 2-byte count (exclusive/meta length, back distance, gate).
int short_count(const uint8_t* p) {
  return (p[0] & 0x80) ? ((p[0] & 0x7F) << 7) + p[1] : p[0];
}
int short_count_size(const uint8_t* p) { return (p[0] & 0x80) ? 2 : 1; }

int put_short_count(int v, uint8_t* out) {
  if (v < 0x80) {
    out[0] = static_cast<uint8_t>(v);
    return 1;
  }
  out[0] = static_cast<uint8_t>(0x80 | ((v >> 7) & 0x7F));
  out[1] = static_cast<uint8_t>(v & 0x7F);
  return 2;
}

// The trailer of an exclusive or meta record: after its leading part.
const uint8_t* trailer_of(const uint8_t* curd) {
  const uint8_t* len = curd + (curd[0] == 0xFF ? 2 : 1);
  return len + short_count_size(len) + short_count(len);
}

// Where the step of a record begins; null for the end bytes.
const uint8_t* step_at(const uint8_t* curd) {
  uint8_t b = curd[0];
  if (b == kEndOfTrack || b == kEndOfSong) return nullptr;
  if (b <= 0x80) return curd + ((curd[2] & 0x80) ? 4 : 3);
  if (is_long_status(b)) {
    const uint8_t* t = trailer_of(curd);
    return t + 1 + short_count_size(t + 1) + 1;
  }
  return curd + 3;
}

int vlq_size(const uint8_t* p) {
  int n = 1;
  while ((p[n - 1] & 0x80) && n < 4) ++n;
  return n;
}

// p - d when that lies inside the block, else null.
const uint8_t* back_in_block(const uint8_t* p, long d) {
  return p - CURD_TOP >= d ? p - d : nullptr;
}

// True when an exclusive/meta record with this status starts at s and ends
// exactly at end; reads nothing at or after end.
bool long_record_ends_at(const uint8_t* s, uint8_t status, const uint8_t* end) {
  if (!s || s >= end || s[0] != status) return false;
  const uint8_t* len = s + (status == 0xFF ? 2 : 1);
  if (len + 2 > end) return false;
  const uint8_t* t = len + short_count_size(len) + short_count(len);
  if (t + 4 > end || t[0] != status) return false;
  const uint8_t* step = t + 1 + short_count_size(t + 1) + 1;
  if (step >= end) return false;
  const uint8_t* last = step;
  while (last + 1 < end && (last[0] & 0x80) && last - step < 3) ++last;
  return last + 1 == end && !(last[0] & 0x80);
}

}  // namespace

int get_vlq(const uint8_t* p, uint32_t* v) {
  uint32_t x = 0;
  int n = 0;
  do {
    x = (x << 7) | (p[n] & 0x7F);
  } while ((p[n++] & 0x80) && n < 4);
  *v = x;
  return n;
}

int put_vlq(uint32_t v, uint8_t* out) {
  if (v > kMaxStep) v = kMaxStep;
  int n = v >= 0x200000 ? 4 : v >= 0x4000 ? 3 : v >= 0x80 ? 2 : 1;
  for (int i = n - 1; i >= 0; --i) {
    out[i] = static_cast<uint8_t>((v & 0x7F) | (i == n - 1 ? 0 : 0x80));
    v >>= 7;
  }
  return n;
}

int size_of(const uint8_t* curd) {
  const uint8_t* s = step_at(curd);
  if (!s) return 1;
  return static_cast<int>(s - curd) + vlq_size(s);
}

long st_of(const uint8_t* curd) {
  const uint8_t* s = step_at(curd);
  if (!s) return 0;
  uint32_t v;
  get_vlq(s, &v);
  return static_cast<long>(v);
}

unsigned gt_of(const uint8_t* curd) {
  if (curd[0] >= 0xA0) return 0;
  return static_cast<unsigned>(short_count(curd + 2));
}

int byte_of(const uint8_t* curd) {
  if (curd[0] == 0xF0 || curd[0] == 0xF7) return short_count(curd + 1);
  if (curd[0] == 0xFF) return short_count(curd + 2);
  return 0;
}

int size_of_prv(const uint8_t* curd) {
  // A step's last byte is below 0x80, so a byte of 0x80 or more just before
  // curd (the previous track's end) means curd opens its track.
  if (curd <= CURD_TOP || (curd[-1] & 0x80)) return 0;
  // Back over the step: every byte but its last has bit 7 set, and the byte
  // before a step is always below 0x80.
  const uint8_t* p = curd;
  for (int i = 0; i < 3 && p - CURD_TOP >= 2 && (p[-2] & 0x80); ++i) --p;
  const uint8_t* q = back_in_block(p, 4);  // three bytes before the step
  if (!q) return 0;
  const uint8_t* start = q;
  if (q[0] < 0x80 && (q[1] & 0x80) && q > CURD_TOP) {
    start = q - 1;  // a note with a two-byte gate
  } else if (is_long_status(q[0]) &&
             long_record_ends_at(back_in_block(q, q[1]), q[0], curd)) {
    start = q - q[1];  // a trailer with a one-byte distance
  } else if ((q[0] & 0x80) && q > CURD_TOP && is_long_status(q[-1]) &&
             long_record_ends_at(back_in_block(q, 1 + short_count(q)), q[-1], curd)) {
    // Trailer with a two-byte distance. Its first distance byte may itself
    // read as F0, F7 or FF, which is why the one-byte reading is checked
    // against the record's size before it is taken.
    start = q - 1 - short_count(q);
  }
  return static_cast<int>(curd - start);
}

long st_of_prv(const uint8_t* curd) { return st_of(curd - size_of_prv(curd)); }

void read_curd(const uint8_t* curd, ONP* cur) {
  const uint8_t* p = curd;
  if (curd[0] == kEndOfTrack) {
    int back = size_of_prv(curd);
    if (back == 0) {  // an empty track
      cur->note = kEndOfTrack;
      cur->level = 90;
      cur->gt = 2;
      cur->st = 24;
      cur->onp = static_cast<int8_t>(onp_onty(cur->st));
      return;
    }
    p = curd - back;
  }
  cur->note = p[0];
  cur->level = p[1];
  cur->gt = static_cast<uint16_t>(gt_of(p));
  cur->st = static_cast<int32_t>(st_of(p));
  long length = cur->st;
  // A record inside a chord: the length is that of the whole time position.
  while (length == 0 && p[0] != kEndOfTrack && p[0] != kEndOfSong) {
    p += size_of(p);
    length = st_of(p);
  }
  cur->onp = static_cast<int8_t>(onp_onty(static_cast<int32_t>(length)));
}

int encode_onp(const ONP& cur, uint8_t* out) {
  out[0] = cur.note;
  out[1] = cur.level;
  int n = 2 + put_short_count(cur.gt & kMaxGate, out + 2);
  uint32_t st = cur.st < 0 ? 0 : static_cast<uint32_t>(cur.st);
  return n + put_vlq(st, out + n);
}

bool write_curd(uint8_t* curd, ONP cur) {
  uint8_t bytes[8];
  int n = encode_onp(cur, bytes);
  return insert_bytes(curd, bytes, n);
}

void write_over_curd(uint8_t* curd, ONP cur) {
  uint8_t bytes[8];
  int n = encode_onp(cur, bytes);
  platform::IrqGuard lock;
  std::memcpy(curd, bytes, n);
}

namespace {

// status [type] L data status D 00 step
int encode_long(uint8_t status, int type, const uint8_t* data, int len, uint32_t st,
                uint8_t* out) {
  int head = type < 0 ? 1 : 2;
  int lead = head + (len < 0x80 ? 1 : 2) + len;
  if (len < 0 || lead > kMaxLeadBytes) return -1;
  int n = 0;
  out[n++] = status;
  if (type >= 0) out[n++] = static_cast<uint8_t>(type);
  n += put_short_count(len, out + n);
  if (len > 0) std::memcpy(out + n, data, len);
  n += len;
  out[n++] = status;
  n += put_short_count(lead, out + n);
  out[n++] = 0x00;
  return n + put_vlq(st, out + n);
}

}  // namespace

int encode_exclusive(uint8_t status, const uint8_t* data, int len, uint32_t st,
                     uint8_t* out) {
  if (status != 0xF0 && status != 0xF7) return -1;
  return encode_long(status, -1, data, len, st, out);
}

int encode_meta(uint8_t type, const uint8_t* data, int len, uint32_t st, uint8_t* out) {
  return encode_long(0xFF, type, data, len, st, out);
}

}  // namespace stepstaff
