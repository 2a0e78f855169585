#include "files/file_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/song_save.h"
#include "score/shown_text.h"
#include "screen/cell_text.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/color.h"

namespace stepstaff {

namespace con = platform::con;

namespace {

// The name field: row 2 from column 2 to the frame.
constexpr int kFieldColumn = 2;
constexpr int kFieldCells = kNameWindow.x_width - kFieldColumn;

// Shows the end of the name so that what is typed is always in view.
void show_field(const std::string& name) {
  size_t from = name.size() > static_cast<size_t>(kFieldCells - 1)
                    ? name.size() - static_cast<size_t>(kFieldCells - 1) : 0;
  con::gotoxy(kFieldColumn, 2);
  con::cprintf("%-*s", kFieldCells, "");
  con::gotoxy(kFieldColumn, 2);
  con::cputs(name.c_str() + from);
}

// Reads a name of at most max_len printable characters; Enter ends it, ESC
// gives an empty name.
std::string read_name(int max_len) {
  std::string name;
  show_field(name);
  for (;;) {
    int c = con::getch();
    if (c == 0x0D) return name;
    if (c == 0x1B) return "";
    if (c == 0x08) {
      if (!name.empty()) name.pop_back();
    } else if (c >= 0x20 && c <= 0x7E && static_cast<int>(name.size()) < max_len) {
      name.push_back(static_cast<char>(c));
    } else {
      continue;
    }
    show_field(name);
  }
}

// The message cut into rows of at most width bytes, at spaces where it can
// be and never inside a UTF-8 sequence.
std::vector<std::string> wrap(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < text.size()) {
    size_t n = std::min(width, text.size() - at);
    if (at + n < text.size()) {
      size_t space = text.rfind(' ', at + n);
      if (space != std::string::npos && space > at + width / 2) n = space + 1 - at;
      while (n > 1 && (static_cast<uint8_t>(text[at + n]) & 0xC0) == 0x80) --n;
    }
    rows.push_back(text.substr(at, n));
    at += n;
  }
  if (rows.empty()) rows.emplace_back();
  return rows;
}

}  // namespace

void open_name_window(TWINDOW* twd, int attr, const char* text) {
  *twd = kNameWindow;
  twd->back_color = C_empty;
  tw_open(twd, 3);
  con::textattr(attr);
  con::gotoxy(2, 1);
  con::cputs(text);
}

bool ask_file_name(const char* prompt, int prompt_attr, char* out) {
  TWINDOW twd;
  open_name_window(&twd, prompt_attr, prompt);
  // The typed name is in the report colour, which every scheme shows on the
  // dialog's background.
  con::textattr(T_report);
  bool shown = con::cursor_shown();
  con::cursor_visible(true);
  // Room for ".mid" and the terminator: longer input is not taken.
  std::string name = read_name(kFileNameSize - 5);
  con::cursor_visible(shown);
  tw_close(&twd);
  if (name.empty()) return false;
  std::memcpy(out, name.c_str(), name.size());
  std::memcpy(out + name.size(), ".mid", 5);
  return true;
}

namespace {

// The message as the screen can show it: no trailing newline, control
// characters as '?', Shift-JIS converted.
std::string message_text(const char* text) {
  std::string s(text);
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return shown_text(s.data(), s.size(), 1 << 20);
}

// As wide as the text needs, from the name dialog's width up to the screen's.
TWINDOW message_window(const std::string& s) {
  int inner = std::clamp(text_cells(s.c_str()), kNameWindow.x_width - 2, 76);
  std::vector<std::string> rows = wrap(s, static_cast<size_t>(inner));
  int width = inner + 2;
  int x = std::min<int>(kNameWindow.x_base, 80 - width);
  int height = std::max<int>(kNameWindow.y_width, static_cast<int>(rows.size()));
  return TWINDOW(x, kNameWindow.y_base, width, height);
}

}  // namespace

void dialog_message(const char* text) {
  std::string s = message_text(text);
  TWINDOW twd = message_window(s);
  std::vector<std::string> rows = wrap(s, static_cast<size_t>(twd.x_width - 2));
  twd.back_color = C_empty;
  tw_open(&twd, 3);
  for (size_t r = 0; r < rows.size(); ++r) {
    // The first row stands on the title band, the others on the background.
    con::textattr(r == 0 ? T_dialog : T_report);
    con::gotoxy(2, static_cast<int>(r) + 1);
    con::cputs(rows[r].c_str());
  }
  platform::keyboard().flush();
  con::getch();
  tw_close(&twd);
}

}  // namespace stepstaff
