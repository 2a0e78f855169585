// The event list panel on the right of the screen: its frame with the
// track's name, ten records around the list cursor, the current record's
// kind and data, and a summary of the cursor, time base, entry values and
// free room.
#pragma once
#include <cstdint>

namespace stepstaff {

// Text attributes of the panel (colour in bits 5-7).
constexpr int kFrameAttr = 160;   // cyan: frame, title, kind label
constexpr int kRecordAttr = 224;  // white: records and summary
constexpr int kFieldAttr = 128;   // green: the current field
// The panel's text cells and the graphics beneath them.
constexpr int kPanelLeft = 59, kPanelTop = 4, kPanelRight = 80, kPanelBottom = 24;
constexpr int kPanelX1 = 464, kPanelY1 = 48, kPanelX2 = 639, kPanelY2 = 378;
// Inner rows (1 = screen row 5).
constexpr int kCurrentRow = 3;
constexpr int kKindRow = 11;

// The text window inside the frame.
void panel_window();
// Draws the whole panel for list cursor p and column type, then gives the
// text screen back whole.
void find_data(const uint8_t* p, int type);
// Writes the record's row at the text cursor.
void put_curp(const uint8_t* p);
// Bytes of the song block still free.
long freememory();
// HELP: shows the panel with the score narrowed beside it, or hides it and
// gives the score its whole width again.
void show_list(const uint8_t* p, int type);
void hide_list();

}  // namespace stepstaff
