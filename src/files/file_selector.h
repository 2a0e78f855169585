// The file selector: a scrolling list of the files matching one or two
// patterns in the current directory, then its subdirectories; picking a
// directory changes into it and lists again.
#pragma once
#include <cstdint>

namespace stepstaff {

// One list entry: the name (a whole Linux name) and its kind.
struct FileEntry {
  char name[256];
  uint8_t kind;  // 0 file, 1 directory, 0xFF the end of the list
};
constexpr uint8_t kEntryFile = 0, kEntryDir = 1, kEntryEnd = 0xFF;

// Room for kFileEntries - 1 entries and the end mark; a directory with more
// matches shows the first that fit.
constexpr int kFileEntries = 1024;
// Entry 0 is the caller's when its name is not empty ("new_file" for loading),
// and directories can then be entered; with entry 0 empty they cannot.
extern FileEntry F_name[kFileEntries];

// The window: 15 columns x 20 lines at column 25, row 3; 18 entries shown.
constexpr int kSelectLines = 18;
constexpr int kSelectColumns = 13;

// Patterns such as "*.mid" (name2 may be null). The chosen entry's name, or
// null when cancelled (or a directory was picked with directory changes off).
const char* select_file(const char* name1, const char* name2);
// Fills F_name; returns the number of entries.
int file_list(const char* name1, const char* name2);
// Runs the list window over max entries: the chosen index, or -1.
int select(int max);
// Shows the entries from index base on in the open window.
void put_file(int base);

// Sets or empties entry 0.
void set_first_entry(const char* name);
// Sets or empties an entry listed before the first ("recover 15:04" for
// loading); while it is set, the first entry follows it at index 1.
void set_lead_entry(const char* name);
// Whether the pick of the last select_file was the lead or the first entry.
bool picked_lead(const char* pick);
bool picked_first(const char* pick);
// How a name is shown in the 13 columns: control characters as '?', measured in
// text cells (a full-width character takes 2); longer names are cut, ending in '~'.
void shown_name(const char* name, char out[kSelectColumns * 4 + 1]);

}  // namespace stepstaff
