// The records the control dialogs put into a track, built as bytes, and
// where they go in: channel messages, exclusive and text after the leading
// exclusive and meta records of the cursor's time position, a tempo at the
// cursor itself.
#pragma once
#include <cstdint>
#include <vector>

namespace stepstaff {

using RecordBytes = std::vector<uint8_t>;

// kind (status with channel nibble 0), two data bytes, the step.
RecordBytes channel_record(uint8_t kind, uint8_t first, uint8_t second, uint32_t step);
// A tempo in beats per minute (1-399) as microseconds per quarter note;
// empty for a tempo outside that range.
RecordBytes tempo_record(int bpm, uint32_t step);
// F0, the n bytes and F7 with the back-link trailer, then the step.
RecordBytes exclusive_record(const uint8_t* data, int n, uint32_t step);
// A text meta event of the type (1-7) with the n characters.
RecordBytes text_record(int type, const char* text, int n, uint32_t step);

// The colour of a dialog's entry row: the title stands on the title band in
// text colour 0, but the row below lies on the dialog's dark background, on
// which only the report colour shows in every scheme.
void entry_colour();

// Inserts the record into the current track at the cursor's control place
// (go_ctrl) or, for a tempo, at the cursor; false, the song unchanged and
// "no room" shown, when it does not fit.
bool insert_control(const RecordBytes& rec);
bool insert_at_cursor(const RecordBytes& rec);

}  // namespace stepstaff
