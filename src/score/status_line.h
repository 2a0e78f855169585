// The function-key bar, the status band (song name, track, bar) and the
// read-outs in the bottom row (entry level, tempo).
#pragma once

namespace stepstaff {

// Ten unlit boxes, then label set mode (0 plain, 1 SHIFT; others none).
void set_specialkey(int mode);
// Box no (1-10) lit when status is 1, unlit otherwise.
void special_key(int no, int status);
void report_area();
void name_report();
// "saved NAME" after a save, in the song name's field.
void saved_report(const char* file_name);
// "undo: NAME" or "redo: NAME" there, the same way.
void edit_report(const char* what, const char* name);
void channel_report();
void phrase_report(int phrase_num);
void level_report();
void tempo_report(int onoff);

// The labels of the two sets, eight characters each.
extern const char* const Special_key_labels[2][10];

}  // namespace stepstaff
