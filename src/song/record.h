// Event records: the byte layout of every record kind of a track and the
// operations that measure, decode and encode one record in place.
//
// A record is its first byte, its data and its step (a variable-length
// quantity, 1-4 bytes). Notes: note, level, gate (1 byte below 128, else
// 0x80|gate>>7 and gate&0x7F), step. Rests: 80 00 00 step. Channel messages
// (status with channel nibble 0), repeat end F4 and repeat start F5: three
// bytes then the step. Exclusive F0/F7: status, length L (1-2 byte VLQ), L
// data bytes, then the back-link trailer status, D, 00 (D is the size of the
// leading part, 1 or 2 bytes), then the step. Meta: FF, type, L, data, the
// trailer FF D 00, the step. 0xFD ends a track, 0xFE the song.
#pragma once
#include <cstdint>

namespace stepstaff {

// One record decoded for editing.
struct ONP {
  uint8_t note = 0;   // note number, 0x80 for a rest, or the record's status
  uint8_t level = 0;
  uint16_t gt = 0;
  int32_t st = 0;
  int8_t onp = 0;     // note value 0-9 of the time position's length
};

constexpr uint8_t kEndOfTrack = 0xFD;
constexpr uint8_t kEndOfSong = 0xFE;

constexpr uint32_t kMaxStep = 0x0FFFFFFF;  // four VLQ bytes
constexpr uint16_t kMaxGate = 0x3FFF;      // two gate bytes
// The leading part (status, meta type, length, data) must fit a two-byte
// back distance.
constexpr int kMaxLeadBytes = 0x3FFF;
constexpr int kMaxExclusiveData = kMaxLeadBytes - 3;  // 16,380
constexpr int kMaxMetaData = kMaxLeadBytes - 4;       // 16,379

int size_of(const uint8_t* curd);
long st_of(const uint8_t* curd);
unsigned gt_of(const uint8_t* curd);
int byte_of(const uint8_t* curd);
// 0 at the first record of a track (curd just after an end-of-track byte or
// at the block's start), so stepping back never leaves the track.
int size_of_prv(const uint8_t* curd);
long st_of_prv(const uint8_t* curd);
void read_curd(const uint8_t* curd, ONP* cur);
// Inserts cur as a note-layout record before curd. False when the song block
// or the track has no room; the song is then unchanged.
bool write_curd(uint8_t* curd, ONP cur);
void write_over_curd(uint8_t* curd, ONP cur);

// Encodes cur in note layout into out (room for 8 bytes); returns the size.
// The gate keeps its low 14 bits; a step is clamped to 0..kMaxStep.
int encode_onp(const ONP& cur, uint8_t* out);
// Writes v as a variable-length quantity (shortest form, v clamped to
// kMaxStep); returns its size.
int put_vlq(uint32_t v, uint8_t* out);
// Reads the variable-length quantity at p (at most 4 bytes) into *v; returns
// its size.
int get_vlq(const uint8_t* p, uint32_t* v);

// Builds a whole exclusive (status 0xF0 or 0xF7) or meta record with its
// back-link trailer and step into out (room for len + 12 bytes). Returns the
// size, or -1 when the data is too long for the back distance (then nothing
// is written).
int encode_exclusive(uint8_t status, const uint8_t* data, int len, uint32_t st,
                     uint8_t* out);
int encode_meta(uint8_t type, const uint8_t* data, int len, uint32_t st, uint8_t* out);

}  // namespace stepstaff
