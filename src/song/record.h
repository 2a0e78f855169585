// Event records: the byte layout of every record kind of a track and the
// operations that measure, decode and encode one record in place.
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

int size_of(const uint8_t* curd);
long st_of(const uint8_t* curd);
unsigned gt_of(const uint8_t* curd);
int byte_of(const uint8_t* curd);
int size_of_prv(const uint8_t* curd);
long st_of_prv(const uint8_t* curd);
void read_curd(const uint8_t* curd, ONP* cur);
// Inserts cur as a note-layout record before curd. False when the song block
// or the track has no room; the song is then unchanged.
bool write_curd(uint8_t* curd, ONP cur);
void write_over_curd(uint8_t* curd, ONP cur);

// Encodes cur in note layout into out (room for 8 bytes); returns the size.
int encode_onp(const ONP& cur, uint8_t* out);
// Writes v as a variable-length quantity (shortest form); returns its size.
int put_vlq(uint32_t v, uint8_t* out);

}  // namespace stepstaff
