// The edit history behind undo and redo. It keeps a shadow of the song as it
// stood after the last step; when a command ends, what differs from the
// shadow (one stretch of whole records, the widths, the song's settings, the
// set-up records, the marks) becomes one step, whatever number of records
// the command touched. Every command is covered without knowing it: the main
// loop only says where commands begin and end, and what they are called.
#pragma once
#include <cstddef>
#include <vector>

namespace stepstaff {

// The bound: the oldest steps go when either is passed.
constexpr size_t kHistorySteps = 1000;
constexpr size_t kHistoryBytes = size_t{64} << 20;

// State above the song store that belongs to a step: the numbered marks,
// lent as numbers (offsets into the block).
// Unset, no such state is kept.
extern void (*Marks_to_history)(std::vector<long>& out);
extern void (*Marks_from_history)(const std::vector<long>& in);
// True while a command goes on over several passes (a chord whose keys are
// still down): its step waits for it, and other names do not take over.
extern bool (*Edit_under_way)();

// No steps; the song as it is now is where new steps start.
void history_clear();
// No steps, and the song is taken when the next command begins: the block
// is new or gone (every offset into the old one is void).
void history_forget();
// A command named name begins: a change made since the last step becomes a
// step of its own first. Null: the command has no name of its own (it may
// give itself one with history_name), its step is called "edit".
void history_mark(const char* name);
// The command under way is called name (a menu's entry names its own step).
void history_name(const char* name);
// The end of a command: a change becomes a step.
void history_settle();

// Takes the last step back, with the cursor, page and marked area as the
// step found them; redo does the next step again and leaves them as the step
// did. The step's name, or null when there is none (or a chord is still
// open). The play pointers follow the song as after any edit.
const char* history_undo();
const char* history_redo();

size_t history_undo_steps();
size_t history_redo_steps();
size_t history_bytes();  // what the steps hold

}  // namespace stepstaff
