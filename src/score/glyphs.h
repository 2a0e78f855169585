// Glyph tables: point lists drawn pixel by pixel in one colour. Each entry
// starts with its point count; points are (dx, dy) pairs from the glyph's
// origin.
#pragma once
#include <cstdint>

namespace stepstaff {

// Notes: entries 0-10 stem up by note value, 11-21 the same stem down.
// Byte 0: points of the full glyph; byte 1: points of a chord member (the
// head and stem, which come first); then the pairs.
extern uint8_t Onpu[22][192];
// Rests by note value, and 10 a cross. Byte 0: count; then the pairs.
extern uint8_t Kyuf[11][130];
// Four-letter labels of control records (see the kStat constants).
extern uint8_t Stat[10][150];
// Sharp, flat and natural signs: word 0 the limit L, pairs in words 1..L-1.
extern int16_t Shs[49];
extern int16_t Fls[37];
extern int16_t Nts[45];
// Treble clef (123 pairs) and bass clef (43 pairs), without a count.
extern int16_t Qnt[246];
extern int16_t Pnt[86];

enum StatLabel {
  kStatKypr, kStatCtrl, kStatProg, kStatChpr, kStatPith,
  kStatExcl, kStatText, kStatTemp, kStatBeat, kStatCode,
};

}  // namespace stepstaff
