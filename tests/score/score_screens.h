// The screens the staff tests look at: the start screen of a colour scheme
// and a test song holding every kind of thing the staff draws.
#pragma once
#include "score/status_line.h"
#include "score_fixture.h"

namespace stepstaff::test {

// The first page of the song in memory, as the page lister draws it.
inline void draw_page() {
  new_page();
  for (int s = 0; s < 3; ++s) {
    int t = Disp_ch + s;
    if (t > 15) break;
    viewport(0, t);
    if (get_curd(Top, t) < 3) list_out(static_cast<long>(Cp.tonty) - static_cast<long>(Top), Cp.curd);
  }
  viewport(0, Ch);
}

// The screen after start-up with an empty song, in the order start-up draws.
inline void draw_start_screen(int scheme) {
  set_color(scheme);
  make_onpcursol();
  selectarea();
  ONP first = Cur;
  first.note = 0xFF;
  onp_select(&first);
  name_report();
  draw_page();
  level_report();
  set_specialkey(0);
  report_area();
  hanon_table(Code);
  header(Code);
  channel_report();
  phrase_report(1);
  tempo_report(1);
  platform::con::cursor_visible(false);
}

// Track 0: a chord on middle C, a rest, notes with ledger lines below and
// above, a controller and a tempo on one note, the key's signs, chords with
// stems up and down, the end of the track. Track 1: every note and rest
// value. Track 2: five control records on a whole note (four labels
// show), a text on a dotted half.
// Key signature: one sharp.
inline void build_test_song(ScoreTest& t) {
  (void)t;
  auto note = [](int ch, int n, long st) {
    ONP o;
    o.note = uint8_t(n), o.level = 100, o.gt = uint16_t(st ? st * 2 / 3 : 8), o.st = int32_t(st);
    write_curd(get_topcurd(ch) + Data_width[ch], o);
  };
  auto rest = [](int ch, long st) {
    ONP o;
    o.note = 0x80, o.st = int32_t(st);
    write_curd(get_topcurd(ch) + Data_width[ch], o);
  };
  auto raw = [](int ch, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> b(bytes);
    insert_bytes(get_topcurd(ch) + Data_width[ch], b.data(), long(b.size()));
  };
  Code = 2;
  hanon_table(Code);
  note(0, 60, 0), note(0, 64, 0), note(0, 67, 24);  // C E G, stems up
  rest(0, 12);
  note(0, 38, 6);                                   // one ledger line below
  note(0, 36, 6);                                   // two below
  raw(0, {0xB0, 7, 100, 0});                        // CTRL
  raw(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00});  // TEMP
  note(0, 93, 12);                                  // four above, stem down
  note(0, 66, 6);                                   // F sharp: no sign in the key
  note(0, 65, 6);                                   // F: natural
  note(0, 61, 12);                                  // C sharp: sharp
  note(0, 83, 0), note(0, 86, 12);                  // lowest B5 (27): stems up
  note(0, 84, 0), note(0, 88, 0), note(0, 91, 18);  // lowest C6 (28): stems down
  note(0, 59, 12);
  // Track 1: thirty-second to quarter notes, then rests of the same values.
  static const int kLengths[10] = {96, 72, 48, 36, 24, 18, 12, 9, 6, 3};
  for (int v = 9; v >= 4; --v) note(1, 71, kLengths[v]);
  for (int v = 9; v >= 4; --v) rest(1, kLengths[v]);
  // Track 2: KYPR CTRL PROG CHPR PITH on one position, then a note.
  raw(2, {0xA0, 60, 10, 0});
  raw(2, {0xB0, 10, 64, 0});
  raw(2, {0xC0, 5, 0, 0});
  raw(2, {0xD0, 30, 0, 0});
  raw(2, {0xE0, 0, 64, 0});
  note(2, 55, 96);                                  // whole note
  raw(2, {0xFF, 0x01, 0x02, 'h', 'i', 0xFF, 0x05, 0x00, 0x00});  // TEXT
  note(2, 43, 0), note(2, 50, 72);                  // dotted half chord
}

}  // namespace stepstaff::test
