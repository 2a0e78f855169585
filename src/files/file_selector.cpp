#include "files/file_selector.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "files/recovery_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/cell_text.h"
#include "screen/color.h"
#include "screen/notice.h"
#include "screen/select_list.h"
#include "screen/window.h"

namespace stepstaff {

namespace con = platform::con;

FileEntry F_name[kFileEntries];

namespace {

constexpr TWINDOW kSelectWindow(25, 3, 15, 20);
int List_count = 0;  // entries before the end mark
char First_name[sizeof F_name[0].name];
char Lead_name[sizeof F_name[0].name];
int First_index = -1, Lead_index = -1;  // where the last list put them

void put_entry(int k, const char* name, uint8_t kind) {
  std::snprintf(F_name[k].name, sizeof F_name[k].name, "%s", name);
  F_name[k].kind = kind;
}

void add_entries(int& n, const char* pattern, bool dirs) {
  for (const platform::DirEntry& e : platform::dos_find(pattern, dirs)) {
    if (n >= kFileEntries - 1) return;
    if (e.name.size() >= sizeof F_name[n].name) continue;  // not a Linux name
    if (!dirs && e.name == kRecoveryName) continue;  // offered as the lead entry
    std::memcpy(F_name[n].name, e.name.c_str(), e.name.size() + 1);
    F_name[n].kind = dirs ? kEntryDir : kEntryFile;
    ++n;
  }
}

// The list window over max entries; on_key sees its keys first.
int run_selector(int max, std::function<ListStep(int, const ListState&)> on_key) {
  ListDialog d;
  d.frame = kSelectWindow;
  d.back_color = C_window_off;
  d.select_color = C_window_on;
  d.count = max;
  d.shown = kSelectLines;
  d.edge_hover = true;
  d.pointer_margin = 1;
  d.draw = put_file;
  d.on_key = std::move(on_key);
  return run_list(d);
}

// Says why a directory could not be entered; err is the errno of the try.
void cannot_enter(const char* name, int err) {
  constexpr int kNameCells = 40;  // room left in the message beside the words
  std::string what = "can't open folder " + fit_cells(name, kNameCells, '~');
  show_notice(what.c_str(), std::strerror(err));
}

}  // namespace

void set_first_entry(const char* name) {
  std::snprintf(First_name, sizeof First_name, "%s", name ? name : "");
  put_entry(0, First_name, kEntryFile);
}

void set_lead_entry(const char* name) { std::snprintf(Lead_name, sizeof Lead_name, "%s", name ? name : ""); }

bool picked_lead(const char* pick) { return pick && Lead_index >= 0 && pick == F_name[Lead_index].name; }
bool picked_first(const char* pick) { return pick && First_index >= 0 && pick == F_name[First_index].name; }

int file_list(const char* name1, const char* name2) {
  int n = 0;
  Lead_index = First_index = -1;
  if (Lead_name[0]) put_entry(Lead_index = n++, Lead_name, kEntryFile);
  if (First_name[0]) put_entry(First_index = n++, First_name, kEntryFile);
  add_entries(n, name1, false);
  if (name2) add_entries(n, name2, false);
  add_entries(n, "*.*", true);
  F_name[n].name[0] = 0;
  F_name[n].kind = kEntryEnd;
  List_count = n;
  return n;
}

void shown_name(const char* name, char out[kSelectColumns * 4 + 1]) {
  std::snprintf(out, kSelectColumns * 4 + 1, "%s", fit_cells(name, kSelectColumns, '~').c_str());
}

void put_file(int base) {
  char shown[kSelectColumns * 4 + 1];
  for (int i = 1; i <= kSelectLines; ++i) {
    con::gotoxy(2, i + 1);
    int k = base + i - 1;
    if (k < List_count) {
      shown_name(F_name[k].name, shown);
      con::cprintf("%*s%s", kSelectColumns - text_cells(shown), "", shown);
    } else {
      con::cprintf("%13s", "");
    }
  }
}

int select(int max) { return run_selector(max, nullptr); }

const char* select_file(const char* name1, const char* name2) {
  bool dirs_allowed = First_name[0] != 0;
  int max = file_list(name1, name2);
  for (;;) {
    // A directory is entered while the list is still open, so one that
    // cannot be entered is reported over it and the list stays.
    bool entered = false;
    auto enter_dir = [&](int key, const ListState& s) {
      int k = s.entry();
      if (key != list_key::kEnter || !dirs_allowed || k < 0 || k >= max || F_name[k].kind != kEntryDir)
        return ListStep::kPass;
      if (platform::change_dir(F_name[k].name)) {
        entered = true;
        return ListStep::kChoose;
      }
      cannot_enter(F_name[k].name, errno);
      return ListStep::kStay;
    };
    int k = run_selector(max, enter_dir);
    if (entered) {
      max = file_list(name1, name2);
      continue;
    }
    if (k < 0 || k >= max || F_name[k].kind == kEntryDir) return nullptr;
    return F_name[k].name;
  }
}

}  // namespace stepstaff
