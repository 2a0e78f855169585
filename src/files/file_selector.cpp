#include "files/file_selector.h"

#include <cstdio>
#include <cstring>

#include "mouse/mouse_driver.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "screen/color.h"
#include "screen/window.h"

namespace stepstaff {

namespace con = platform::con;

FileEntry F_name[kFileEntries];

namespace {

constexpr TWINDOW kSelectWindow(25, 3, 15, 20);
int List_count = 0;  // entries before the end mark

void add_entries(int& n, const char* pattern, bool dirs) {
  for (const platform::DirEntry& e : platform::dos_find(pattern, dirs)) {
    if (n >= kFileEntries - 1) return;
    if (e.name.size() >= sizeof F_name[n].name) continue;  // not a Linux name
    std::memcpy(F_name[n].name, e.name.c_str(), e.name.size() + 1);
    F_name[n].kind = dirs ? kEntryDir : kEntryFile;
    ++n;
  }
}

// The list window's state: the first entry shown and the highlighted line.
struct Selector {
  TWINDOW twd = kSelectWindow;
  int max = 0;
  int base = 0;
  int line = 0;

  void highlight(int l) {
    line = l;
    tw_select(&twd, line);
  }
  void scroll(int b) {
    base = b;
    put_file(base);
    tw_select(&twd, line);
  }
  void down() {
    if (base + line >= max) return;  // no entry below
    if (line < kSelectLines) highlight(line + 1);
    else scroll(base + 1);
  }
  void up() {
    if (base + line <= 1) return;
    if (line > 1) highlight(line - 1);
    else scroll(base - 1);
  }
  // Mouse movement over window line l (0 the title row).
  void hover(int l) {
    if (l == 0 && base > 0) up();
    else if (l == kSelectLines + 1) down();
    else if (l >= 1 && l <= kSelectLines && base + l <= max) highlight(l);
  }
  int chosen() const { return line == 0 && base == 0 ? -1 : base + line - 1; }
};

// One key or mouse action; 0 when none came.
int next_input(Selector& s) {
  for (;;) {
    if (con::kbhit()) return con::getch();
    if (Mousef == 1) {
      int m = mouse_select(s.twd.wd.y_base);
      if (m == -1 || m == -2) return s.line == 0 ? 27 : 13;
      if (m > 0) s.hover(m - 1);
    }
    platform::machine().wait_input(50);
  }
}

}  // namespace

void set_first_entry(const char* name) {
  std::snprintf(F_name[0].name, sizeof F_name[0].name, "%s", name ? name : "");
  F_name[0].kind = kEntryFile;
}

int file_list(const char* name1, const char* name2) {
  int n = F_name[0].name[0] ? 1 : 0;
  add_entries(n, name1, false);
  if (name2) add_entries(n, name2, false);
  add_entries(n, "*.*", true);
  F_name[n].name[0] = 0;
  F_name[n].kind = kEntryEnd;
  List_count = n;
  return n;
}

void shown_name(const char* name, char out[kSelectColumns * 4 + 1]) {
  size_t len = std::strlen(name);
  // Count columns by UTF-8 characters so a cut never splits one.
  int cols = 0;
  size_t i = 0, cut = 0;
  for (; i < len; ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80) continue;
    if (cols == kSelectColumns - 1) cut = i;
    ++cols;
  }
  if (cols <= kSelectColumns) {
    std::snprintf(out, kSelectColumns * 4 + 1, "%s", name);
    return;
  }
  std::memcpy(out, name, cut);
  out[cut] = '~';
  out[cut + 1] = 0;
}

void put_file(int base) {
  char shown[kSelectColumns * 4 + 1];
  for (int i = 1; i <= kSelectLines; ++i) {
    con::gotoxy(2, i + 1);
    int k = base + i - 1;
    if (k < List_count) {
      shown_name(F_name[k].name, shown);
      int cols = 0;
      for (const char* c = shown; *c; ++c) cols += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
      con::cprintf("%*s%s", kSelectColumns - cols, "", shown);
    } else {
      con::cprintf("%13s", "");
    }
  }
}

int select(int max) {
  Selector s;
  s.max = max;
  s.twd.back_color = C_window_off;
  s.twd.select_color = C_window_on;
  tw_open(&s.twd, 1);
  con::textattr(0);
  if (Mousef == 1) {
    const WINDOW& w = s.twd.wd;
    MOUSE_AREA(w.x_base, w.y_base, w.x_base + w.x_width, w.y_base + w.y_width - 1);
    MOUSE_XY(w.x_base, w.y_base);
    MOUSE_CURSOL(1);
  }
  put_file(0);
  int result = -1;
  for (bool done = false; !done;) {
    switch (next_input(s)) {
      case 0x0A: s.down(); break;
      case 0x0B: s.up(); break;
      case 13: result = s.chosen(); done = true; break;
      case 27: result = -1; done = true; break;
      default: break;
    }
  }
  if (Mousef == 1) {
    MOUSE_AREA(0, 0, 639, 399);
    MOUSE_CURSOL(-2);
    clear_mouse_buffer();
  }
  tw_close(&s.twd);
  return result;
}

const char* select_file(const char* name1, const char* name2) {
  bool dirs_allowed = F_name[0].name[0] != 0;
  int max = file_list(name1, name2);
  for (;;) {
    int k = select(max);
    if (k < 0 || k >= max) return nullptr;
    if (F_name[k].kind != kEntryDir) return F_name[k].name;
    if (!dirs_allowed || !platform::change_dir(F_name[k].name)) return nullptr;
    max = file_list(name1, name2);
  }
}

}  // namespace stepstaff
