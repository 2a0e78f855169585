// The event list's cursor and its keys: walking record by record, choosing
// the column, typing or stepping a field's value, inserting and deleting
// records. Every change goes through the song store and is drawn at once.
#pragma once
#include <cstdint>

namespace stepstaff {

// The list cursor: a record of the current track, and the column (ListItem).
// It keeps its record when the song block moves.
struct ListCursor {
  uint8_t* curp = nullptr;
  int item = 0;
};
extern ListCursor List;
// Set by the main loop when a pass may have moved the score cursor (1) and
// cleared once the panel is drawn again (-2); curp_new -2: a list key moved
// the list cursor this pass, so it does not join the score cursor.
extern int find_new;
extern int curp_new;

void reset_event_list();
// The list cursor, or the score cursor's record when the list cursor is not
// on a record of the current track (after a load or a track change).
uint8_t* list_cursor();

// The end of a main loop pass: the panel drawn again when something
// happened (the list cursor first joining the score cursor unless a list
// key just moved it).
void list_refresh();

void help_key();          // HELP: show or hide the panel
void list_up();           // up: the record before
void list_down();         // down: the record after
void list_left();         // left: column left; without the panel the cursor back
void list_right();        // right: column right; without the panel forward
void list_digit(uint8_t key);  // a digit: the field's entry
void list_step_up();      // SHIFT+up: the field plus one
void list_step_down();    // SHIFT+down: the field minus one
void list_insert();       // INS: a note at the score cursor
void list_delete();       // DEL: the record at the list cursor

// Shown when a value does not fit the field (not kept).
constexpr const char* kValueRefused = "value does not fit the record";

}  // namespace stepstaff
