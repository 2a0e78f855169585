// The song name: typed on f3 and kept as a text record (type 1) in track 0,
// where the file writer saves it and the reader finds it again.
#include <cstring>
#include <vector>

#include "score/key_scan.h"
#include "score/navigation.h"
#include "score/value_prompt.h"
#include "platform/console.h"
#include "score/control_records.h"
#include "score/status_line.h"
#include "score/track_dialogs.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/image_layout.h"
#include "screen/window.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr int kTextType = 0x01;

// The console's line input, but ESC tells itself apart from an empty line.
int read_line(char* buf, int max_len) {
  int len = 0;
  for (;;) {
    const int c = con::getch();
    if (c == 0x0D) break;
    if (c == 0x1B) return -1;
    if (c == 0x08) {
      if (len > 0) {
        --len;
        con::cputs("\b \b");
      }
      continue;
    }
    if (c < 0x20 || c > 0x7E || len >= max_len) continue;
    buf[len++] = char(c);
    con::putch(c);
  }
  buf[len] = 0;
  return len;
}

// The edit cursor is not among the pointers the song store keeps: after a
// change of size delta behind the record at pos, it stays on its record.
void keep_cursor(const uint8_t* pos, long delta) {
  if (Curd > pos) Curd += delta;
  if (Cp.curd > pos) Cp.curd += delta;
}

// The name record replaces the old one (keeping its step) or goes in at
// track 0's start; false, nothing changed, when it does not fit.
bool store_name(const char* text, int n) {
  uint8_t rec[kMaxNameChars + 12];
  const auto* data = reinterpret_cast<const uint8_t*>(text);
  if (uint8_t* old = find_name()) {
    const int size = encode_meta(kTextType, data, n, uint32_t(st_of(old)), rec);
    const long delta = size - size_of(old);
    if (!rewrite_record(old, rec, size)) return false;
    keep_cursor(old, delta);
    return true;
  }
  uint8_t* place = get_topcurd(0);
  const int size = encode_meta(kTextType, data, n, 0, rec);
  if (!insert_bytes(place, rec, size)) return false;
  keep_cursor(place, size);
  return true;
}

}  // namespace

uint8_t* find_name() {
  uint8_t* p = get_topcurd(0);
  const uint8_t* end = end_of_track(0);
  while (p < end) {
    if (p[0] == 0xFF && p[1] == kTextType) return p;
    const int size = size_of(p);
    if (size <= 0) break;
    p += size;
  }
  return nullptr;
}

int gets_fep(char* name, int max_len) {
  // The bottom rows are cleared for an input method's conversion line.
  constexpr int kX1 = 0, kY1 = 378, kX2 = 639, kY2 = 399;
  viewporttype was;
  GVIEWSETTING(&was);
  GVIEWPORT(0, 0, 639, 399);
  std::vector<uint8_t> saved(gimagesize(kX1, kY1, kX2, kY2) + 2u);
  image::write16(saved.data(), uint16_t(saved.size() - 2));
  GGETIMAGE(kX1, kY1, kX2, kY2, saved.data());
  GFILLCOLOR(C_empty);
  GBAR(kX1, kY1, kX2, kY2);
  const int n = read_line(name, max_len);
  GPUTIMAGE(kX1, kY1, saved.data(), kPutReplace);
  GVIEWPORT(was.left, was.top, was.right, was.bottom);
  return n;
}

void name_change() {
  char text[kMaxNameChars + 1];
  int n;
  special_key(3, 1);
  {
    ValuePrompt prompt(TWINDOW(21, 6, 32, 3), C_empty, 1, "rename :input new_name", 0);
    entry_colour();
    con::gotoxy(2, 2);
    clear_keybuffer();
    con::cursor_visible(true);
    n = gets_fep(text, kMaxNameChars);
  }
  if (n >= 0 && store_name(text, n)) {
    std::memcpy(Name, text, size_t(n) + 1);
    // Track 0 shows the record's symbol at its first time position.
    if (Disp_ch == 0) {
      page_list(Top, Disp_ch);
      cursol(int(Tonty - Top), 1);
    }
  }
  name_report();
  special_key(3, -2);
}

}  // namespace stepstaff
