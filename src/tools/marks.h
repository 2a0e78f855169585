// Numbered marks (1-9) on records of the song, set and removed at the
// cursor, jumped to in either direction and drawn on the staff as a digit in
// a tall box. Marks follow their records through every insertion and
// deletion; a mark whose record goes is removed with it.
#pragma once
#include <cstdint>

namespace stepstaff {

struct MARKER {
  uint8_t* position;
  int16_t number;  // 1-9 a mark, 0 the end entry
};

constexpr int kMarkSlots = 10;
// The marks in descending order of position, then the end entry (number 0,
// position CURD_TOP); the table is full when the end entry is in the last
// slot.
extern MARKER Marker_table[kMarkSlots];

// No marks. Also registers the pointer fixer that keeps marks on their
// records, so it is called again whenever a new song or block comes in.
void init_mark();
// Sets a mark on curd, or removes the one that is there.
void add_mark(uint8_t* curd);
void delete_mark(uint8_t* curd);
// The number of the mark on exactly curd, else 0.
int check_mark(const uint8_t* curd);
// To the nearest mark after the cursor (direction 0) or before it (1).
void move_nearmark(uint8_t* curd, int direction);
// The track holding curd; 16 when it lies after all tracks.
int channel_check(const uint8_t* curd);
// Draws (mode 1) or erases the mark's digit and box xn steps after Top.
void mark(int number, long xn, int mode);
// How many marks are set.
int mark_count();
// The marks given (in table order, at most kMarkSlots - 1) in place of the
// set ones: an undo puts back the marks a step took away.
void put_marks(const MARKER* marks, int count);

// Drawing: the mark that stands on a record of the time position that
// starts at first (or on first itself, the end of a track).
void mark_on_position(long xn, const uint8_t* first);

// The GRPH keys.
void mark_key();
void previous_mark_key();
void next_mark_key();

}  // namespace stepstaff
