// One field of a record as the event list edits it: whether it may be
// changed, its value, its bounds, and the change itself, written through the
// song store so that a record that grows or shrinks keeps every pointer on
// it and the block stays walkable.
#pragma once
#include <cstdint>

namespace stepstaff {

enum class FieldChange { kDone, kRefused, kNoRoom };

// Digits and SHIFT+up/down act on notes, rests and channel messages only;
// the note column only on notes and rests; the gate column not on program
// change and channel pressure, whose second byte is always 0.
bool field_editable(const uint8_t* curd, int item);
long field_value(const uint8_t* curd, int item);
// The largest value the record can hold in the field: a note number or a
// data byte 127 (the note column 128, the rest code), a gate 16,383, a
// channel message's second byte 127, a step 268,435,455.
long field_limit(const uint8_t* curd, int item);
// Replaces the field. Refused (nothing changes) when the field may not be
// edited or the value lies outside 0..field_limit; kNoRoom ("no room" shown,
// nothing changes) when a longer encoding does not fit.
FieldChange set_field(uint8_t* curd, int item, long value);

}  // namespace stepstaff
