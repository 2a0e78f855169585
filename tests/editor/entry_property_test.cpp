// Long random runs of the entry commands (in some runs with the area
// commands, the marks, the control dialogs and the event list's walk and
// edits) into a full track and a full song block. After every command the
// editor still answers a key, the block walks from start to end with no
// broken record, and the cursor stands on a record of the page shown; every few commands a save loads back with the same
// notes. Undo runs take every step back (the song and the cursor as before
// each command) and do them all again, also while the song plays. Seeds are
// fixed, so a failure reproduces.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "editor/record_view.h"
#include "editor/text_box.h"
#include "files/smf_reader.h"
#include "files/song_save.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/quantize.h"
#include "midi/realtime_record.h"
#include "mouse/mouse_entry.h"
#include "platform/pointer.h"
#include "platform/keyboard.h"
#include "score/marked_area.h"
#include "score/staff.h"
#include "score/view.h"
#include "screen/mouse_driver.h"
#include "song/edit_history.h"
#include "song/record.h"
#include "song/song_snapshot.h"
#include "tools/event_list.h"
#include "tools/event_rows.h"
#include "tools/marks.h"
#include "tools/record_field.h"

namespace stepstaff::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kCommands = 300;
#else
constexpr int kCommands = 3000;
#endif
constexpr int kSaveEvery = 40;
// Fewer than the history's bound of steps, so that undo reaches the start.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kUndoCommands = 300;
#else
constexpr int kUndoCommands = 600;
#endif

namespace sc = platform::scan;

using Note = std::tuple<uint64_t, int, int, unsigned>;  // tick, track, pitch, gate

// The notes of a track's records, with their start ticks.
void notes_of(const uint8_t* p, const uint8_t* end, int track, std::vector<Note>& out) {
  uint64_t tick = 0;
  while (p < end) {
    if (p[0] < 0x80) out.emplace_back(tick, track, p[0], gt_of(p));
    tick += static_cast<uint64_t>(st_of(p));
    p += size_of(p);
  }
}

// The song as undo keeps it: a repeat-end record's working count and the
// tempo and programs that playback sets are not the song's.
SongSnapshot kept_song() {
  SongSnapshot s = SongSnapshot::capture();
  for (auto& t : s.track)
    for (size_t i = 0; i < t.size(); i += static_cast<size_t>(size_of(t.data() + i)))
      if (t[i] == 0xF4) t[i + 2] = t[i + 1];
  s.settings.tempo = 0;
  for (auto& p : s.settings.pgm_no) p = 0;
  return s;
}

bool same_tracks(const SongSnapshot& a, const SongSnapshot& b) {
  return std::equal(std::begin(a.track), std::end(a.track), std::begin(b.track));
}

using KeptMarks = std::vector<std::pair<long, int>>;
KeptMarks kept_marks() {
  KeptMarks k;
  for (int i = 0; i < mark_count(); ++i)
    k.emplace_back(Marker_table[i].position - CURD_TOP, Marker_table[i].number);
  return k;
}

// What a command must find again when the steps after it are undone.
struct Before {
  size_t steps;  // steps that could be undone before it
  SongSnapshot song;
  KeptMarks marks;
  bool mouse;    // a click moves the cursor to the note before it edits
  int width;     // the page's width then: the event list shown since narrows the page
  std::string what;
};

int Refusals = 0;
void count_and_show_no_room() {
  ++Refusals;
  no_room_message();
}

class EntryRun : public EditorTest {
 public:
  using EditorTest::append;
  using EditorTest::new_song;
  using EditorTest::cursor_at;
  void run(unsigned seed);

 protected:
  void SetUp() override {
    EditorTest::SetUp();
    No_room_report = count_and_show_no_room;
    Area_column_on = marker_on;
    Mark_on = mark_on_position;
    area_reset();
    init_mark();
    // The process id keeps runs from other build trees out of this folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("stepstaff_entry_run_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    Area_column_on = nullptr;
    Mark_on = nullptr;
    std::filesystem::remove_all(dir_);
    EditorTest::TearDown();
  }

  void midi(uint8_t note, uint8_t level) { midi_keyboard(static_cast<uint16_t>(note | level << 8)); }
  static void key(const KeyTable& table, uint8_t code) { dispatch_key(table, code); }

  // One random entry command; its name for the failure message.
  std::string command() {
    int pick = static_cast<int>(rng_() % commands_);
    switch (pick) {
      case 0: case 1: case 2: {
        uint8_t n = static_cast<uint8_t>(rng_() % 128);
        if (n == MCTRL) ++n;
        midi(n, 64);
        midi(n, 0);
        return "note " + std::to_string(n);
      }
      case 3: case 4: case 5: {
        std::vector<uint8_t> keys;
        int size = 2 + static_cast<int>(rng_() % 9);
        while (static_cast<int>(keys.size()) < size) {
          uint8_t n = static_cast<uint8_t>(24 + rng_() % 72);
          if (n != MCTRL && std::find(keys.begin(), keys.end(), n) == keys.end()) keys.push_back(n);
        }
        for (uint8_t n : keys) midi(n, 80);
        // Now and then a length chosen with the keys down.
        if (rng_() % 4 == 0) key(Plain_keys, static_cast<uint8_t>(0x29 + rng_() % 10));
        std::shuffle(keys.begin(), keys.end(), rng_);
        for (uint8_t n : keys) midi(n, 0);
        return "chord of " + std::to_string(size);
      }
      case 6:  // a rest from the MIDI keyboard's shift key
        midi(MCTRL, 64);
        midi(static_cast<uint8_t>(MCTRL - 1), 64);
        midi(static_cast<uint8_t>(MCTRL - 1), 0);
        midi(MCTRL, 0);
        return "rest";
      case 7: key(Plain_keys, sc::kSpace); return "SPACE";
      case 8: key(Plain_keys, sc::kBs); return "BS";
      case 9:
        if (joins_positions()) return "length";
        key(Plain_keys, sc::kDel);
        return "DEL";
      case 10: key(Plain_keys, sc::kLeft); return "left";
      case 11: key(Plain_keys, sc::kRight); return "right";
      case 12: key(Plain_keys, rng_() % 2 ? sc::kRollUp : sc::kRollDown); return "page";
      case 13: key(Shift_keys, rng_() % 2 ? sc::kRollUp : sc::kRollDown); return "end or home";
      case 14: key(Plain_keys, rng_() % 2 ? 0x1A : 0x1B); return "octave";
      case 15: key(Shift_keys, rng_() % 2 ? 0x89 : 0x8A); return "level";
      case 16: key(Shift_keys, rng_() % 3 ? 0x83 : 0x82); return "track";
      case 17: key(Plain_keys, static_cast<uint8_t>(0x1D + rng_() % 3)); return "gate kind";
      case 18: key(Grph_keys, sc::kS); return "area start";
      case 19: key(Grph_keys, sc::kE); return "area end";
      case 20: key(Grph_keys, sc::kC); return "area copy";
      case 21: key(Grph_keys, sc::kDel); return "area delete";
      case 22: key(Grph_keys, rng_() % 3 ? (rng_() % 2 ? sc::kU : sc::kD) : sc::kL); return "area octave or level";
      case 23: key(Grph_keys, sc::kM); return "mark";
      case 24: key(Grph_keys, rng_() % 2 ? sc::kLeft : sc::kRight); return "to a mark";
      case 25: return control_dialog();
      case 27: {
        if (!recording_) return "length";
        if (!quantize_) return record();
        const int grid = kQuantizeGrids[rng_() % std::size(kQuantizeGrids)];
        quantize_track(Ch, grid);
        goto_home();  // as the dialog leaves the view
        return "quantize " + std::to_string(grid);
      }
      case 28: return recording_ ? record() : "length";
      case 29: key(Plain_keys, sc::kHelp); return "HELP";
      case 30: key(Plain_keys, sc::kUp); return "up";
      case 31: key(Plain_keys, sc::kDown); return "down";
      case 32:
        if (!keeps_notes_apart(+1)) return "length";
        key(Shift_keys, sc::kUp);
        return "field up";
      case 33:
        if (makes_silent_note(-1) || !keeps_notes_apart(-1)) return "length";
        key(Shift_keys, sc::kDown);
        return "field down";
      case 34: return typed_value();
      case 35: return insert_and_name();
      case 36: return mouse_click();
      case 37: return song_setting();
      case 38: return track_channels();
      default: key(Plain_keys, static_cast<uint8_t>(0x29 + rng_() % 10)); return "length";
    }
  }

  // f10: the key, the time signature or the division a step up or down.
  std::string song_setting() {
    static const char* const kLines[] = {"key", "time signature", "division"};
    const int line = 5 + static_cast<int>(rng_() % 3);
    const bool up = rng_() % 2;
    std::string keys = "wait 20\n";
    for (int i = 0; i < line; ++i) keys += "key down\n";
    script(keys + (up ? "key right\n" : "key left\n") + "key esc\n");
    key(Plain_keys, sc::kF10);
    return std::string("setting ") + kLines[line - 5] + (up ? " up" : " down");
  }

  // GRPH+T: a track muted or given back, or its channel moved.
  std::string track_channels() {
    std::string keys = "wait 20\n";
    for (int i = 0, n = static_cast<int>(rng_() % 4); i <= n; ++i) keys += "key down\n";
    const char* change = rng_() % 2 ? "space" : (rng_() % 2 ? "right" : "left");
    script(keys + "key " + change + "\nkey esc\n");
    key(Grph_keys, sc::kT);
    return std::string("track channel ") + change;
  }

  // A hover over the current track's staff and a left click there: a note
  // or rest entered at the cursor, joined to a chord, or deleted.
  std::string mouse_click() {
    if (Mousef != 1) return "length";
    auto& p = platform::pointer();
    const int x = 40 + static_cast<int>(rng_() % 560);
    const int y = 37 + (Ch - Disp_ch) * 114 + static_cast<int>(rng_() % 114);
    Okf = rng_() % 4 == 0 ? 1 : 0;
    p.host_move(x, y);
    mouse_input(0);
    p.host_button(true, true);
    mouse_input(0);
    return Okf == 1 ? "mouse rest" : "mouse click";
  }

  // A few notes played through the record key, from the board.
  std::string record() {
    const int n = 1 + static_cast<int>(rng_() % 4);
    const uint64_t t = sim().now_us() + 250'000;
    for (int i = 0; i < n; ++i) {
      const uint8_t note = static_cast<uint8_t>(30 + rng_() % 60);
      const uint64_t on = t + i * 60'000 + rng_() % 20'000;
      sim().schedule(on, [this, note] { sim().inject_midi({0x90, note, 0x40}); });
      sim().schedule(on + 30'000, [this, note] { sim().inject_midi({0x80, note, 0x00}); });
    }
    sim().schedule_keys(t + n * 60'000 + 40'000, "f9");
    midi_realtime();
    sim().advance_ms(100);  // the record key is let go
    return "record " + std::to_string(n) + " notes";
  }

  // A note of level 0 is a note-off in a file: the list's commands that
  // would make one are left out, so a save still holds every note.
  static bool makes_silent_note(int step) {
    if (S_window != 1) return false;
    const uint8_t* p = list_cursor();
    if (List.item == kItemNote) return p[0] == 0x80 && (step < 0 || step == 0);
    return List.item == kItemVel && p[0] <= 0x80 && step < 0 && p[1] == 1;
  }

  // The largest gate of the notes of the time position up to p.
  static long gates_up_to(uint8_t* p) {
    uint8_t* q = p;
    for (uint8_t* prev = dec_curd(q); prev != q && st_of(prev) == 0; prev = dec_curd(q)) q = prev;
    long most = 0;
    for (; q <= p; q = inc_curd(q)) {
      if (q[0] < 0x80) most = std::max(most, static_cast<long>(gt_of(q)));
      if (q == p) break;
    }
    return most;
  }

  // A file cannot tell which of two notes of one pitch an end belongs to
  // when the later one ends first; the list's gates and steps are kept so
  // that a note ends within its time position. Gives the value to use, or
  // -1 when the change is left out.
  static long apart(long v) {
    if (S_window != 1) return v;
    uint8_t* p = list_cursor();
    if (p[0] > 0x80 || !field_editable(p, List.item)) return v;
    if (List.item == kItemGt) {
      long st = get_step(p);
      return st < 1 ? -1 : 1 + v % st;
    }
    if (List.item != kItemSt) return v;
    if (v == 0 && st_of(p) == 0) return 0;
    return std::max({v, gates_up_to(p), 1L});
  }
  // DEL through the list on the record that ends a chord would join the
  // chord to the next time position, where a pitch may stand twice.
  static bool joins_positions() {
    if (S_window != 1) return false;
    uint8_t* p = list_cursor();
    uint8_t* prev = dec_curd(p);
    return *p != kEndOfTrack && st_of(p) > 0 && prev != p && st_of(prev) == 0;
  }
  static bool keeps_notes_apart(int step) {
    if (S_window != 1) return true;
    uint8_t* p = list_cursor();
    if (p[0] > 0x80 || !field_editable(p, List.item)) return true;
    long now = field_value(p, List.item);
    if (List.item == kItemGt) return step > 0 ? now + 1 <= get_step(p) : now > 1;
    if (List.item == kItemSt) return step > 0 || (now - 1 >= gates_up_to(p) && now > 1);
    return true;
  }

  // A value typed into the list's current field, ended by Enter or ESC;
  // values around what a record can hold.
  std::string typed_value() {
    static const long kValues[] = {0, 1, 60, 127, 128, 129, 16383, 16384, 32767, 32768};
    long v = rng_() % 3 ? kValues[rng_() % std::size(kValues)] : static_cast<long>(rng_() % 300);
    if (List.item == kItemVel && v == 0) v = 1;
    v = apart(v);
    if (v < 0) return "length";
    if (makes_silent_note(0)) return "length";
    std::string digits = std::to_string(v);
    bool enter = rng_() % 5 != 0;
    bool entry = S_window == 1 && field_editable(list_cursor(), List.item);
    if (entry) {
      uint64_t t = sim().now_us();
      for (size_t i = 1; i < digits.size(); ++i)
        sim().schedule_keys(t + 10'000 + i * 100'000, std::string(1, digits[i]));
      sim().schedule_keys(t + 10'000 + digits.size() * 100'000, enter ? "enter" : "esc");
    }
    key(Plain_keys, digits[0] == '0' ? sc::k0 : static_cast<uint8_t>(digits[0] - '0'));
    return "typed " + digits + (enter ? "" : " (ESC)");
  }

  // INS, then the new note's pitch typed, as a user does: a note 0 is how a
  // file writes a rest's neighbour, and one left sounding into a rest would
  // come back from a save shortened.
  std::string insert_and_name() {
    if (Cur.level == 0) return "length";
    key(Plain_keys, sc::kIns);
    if (S_window != 1 || list_cursor()[0] != 0) return "INS";
    while (List.item > kItemNote) key(Plain_keys, sc::kLeft);
    uint8_t pitch = static_cast<uint8_t>(30 + rng_() % 60);
    std::string digits = std::to_string(pitch);
    uint64_t t = sim().now_us();
    sim().schedule_keys(t + 10'000, std::string(1, digits[1]));
    sim().schedule_keys(t + 110'000, "enter");
    key(Plain_keys, static_cast<uint8_t>(digits[0] - '0'));
    return "INS and pitch " + digits;
  }

  // A CTRL dialog answered by typed keys: a record at the cursor.
  std::string control_dialog() {
    struct Dialog {
      uint8_t key;
      const char* answers;
    };
    static const Dialog kDialogs[] = {
        {sc::kV, "type 100\\r\ntype \\r"},         {sc::kB, "type 9000\\r\ntype 3\\r"},
        {sc::kT, "type 90\\r\ntype \\r"},          {sc::kE, "type 431000\\r\ntype \\r"},
        {sc::kX, "key enter\ntype words\\r\ntype 6\\r"}, {sc::kW, "key down\nkey enter"},
        {sc::kS, ""},                              {sc::kR, "type 2\\r"},
    };
    const size_t pick = rng_() % (std::size(kDialogs) + 1);
    if (pick == std::size(kDialogs)) {
      // f3: the song's name record at track 0's start, or in place of the old one.
      const std::string name(rng_() % 13, char('a' + rng_() % 26));
      script("wait 20\ntype " + name + "\\r\n");
      key(Plain_keys, sc::kF3);
      return "rename " + name;
    }
    const Dialog& d = kDialogs[pick];
    script(std::string("wait 20\n") + d.answers + "\n");
    key(Ctrl_keys, d.key);
    return std::string("CTRL dialog ") + d.answers;
  }

  // f2 opens the name prompt and ESC closes it, through the main loop.
  ::testing::AssertionResult answers_a_key() {
    uint64_t t = sim().now_us();
    bool opened = false;
    sim().schedule_keys(t + 10'000, "f2");
    sim().schedule(t + 200'000, [&] { opened = shows("input file_name"); });
    sim().schedule_keys(t + 300'000, "esc");
    sim().schedule(t + 2'000'000, [] {});
    while (sim().now_us() < t + 700'000) loop_pass();
    if (!opened) return ::testing::AssertionFailure() << "f2 opened no prompt";
    if (shows("input file_name")) return ::testing::AssertionFailure() << "ESC left the prompt";
    return ::testing::AssertionSuccess();
  }
  bool shows(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }

  static ::testing::AssertionResult block_walks() {
    if (used_bytes() > Buffer_size) return ::testing::AssertionFailure() << "block overfull";
    for (int k = 0; k < 16; ++k) {
      const uint8_t* p = get_topcurd(k);
      const uint8_t* end = end_of_track(k);
      if (*end != kEndOfTrack) return ::testing::AssertionFailure() << "track " << k << " end byte";
      if (Data_width[k] + 1 > kMaxTrackBytes)
        return ::testing::AssertionFailure() << "track " << k << " too wide";
      while (p < end) {
        int n = size_of(p);
        // Channel messages are kept with channel nibble 0 (A0h-E0h).
        bool channel = p[0] >= 0xA0 && p[0] < 0xF0 && (p[0] & 0x0F) == 0;
        if (n <= 0 || (p[0] > 0x80 && p[0] < 0xF0 && !channel))
          return ::testing::AssertionFailure()
                 << "broken record in track " << k << " at " << (p - get_topcurd(k));
        p += n;
      }
      if (p != end) return ::testing::AssertionFailure() << "track " << k << " overruns its end";
    }
    if (*song_end() != kEndOfSong) return ::testing::AssertionFailure() << "no end of song";
    return ::testing::AssertionSuccess();
  }

  static bool on_record(const uint8_t* p) {
    if (p < CURD_TOP || p >= song_end()) return false;
    int k = track_of(p);
    const uint8_t* q = get_topcurd(k);
    const uint8_t* end = end_of_track(k);
    while (q < p && q < end) q += size_of(q);
    return q == p;
  }

  // The area's ends and every mark stand on a record (or a track's end).
  static ::testing::AssertionResult area_and_marks_on_records() {
    if (!on_record(S_marker) || !on_record(E_marker))
      return ::testing::AssertionFailure() << "an end of the marked area lies inside a record";
    for (int i = 0; i < mark_count(); ++i)
      if (!on_record(Marker_table[i].position))
        return ::testing::AssertionFailure() << "mark " << Marker_table[i].number << " lies inside a record";
    for (int i = 1; i < mark_count(); ++i)
      if (Marker_table[i].position >= Marker_table[i - 1].position)
        return ::testing::AssertionFailure() << "marks out of order";
    return ::testing::AssertionSuccess();
  }

  static ::testing::AssertionResult cursor_on_shown_page() {
    uint8_t* p = get_topcurd(Ch);
    while (p < Curd) p += size_of(p);
    if (p != Curd || Curd > end_of_track(Ch))
      return ::testing::AssertionFailure() << "cursor off the records of track " << Ch;
    if (get_tonty(Curd) != Tonty)
      return ::testing::AssertionFailure() << "cursor tick " << Tonty << ", record at "
                                           << get_tonty(Curd);
    if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width))
      return ::testing::AssertionFailure() << "cursor at " << Tonty << ", page at " << Top;
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult save_loads_back(bool first) {
    std::string path = (dir_ / "run.mid").string();
    std::string err;
    if (!save_song(path, first, err)) return ::testing::AssertionFailure() << "save: " << err;
    std::ifstream in(path, std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SmfRead read;
    if (!std2song(reinterpret_cast<const uint8_t*>(file.data()), file.size(), Buffer_size - 17,
                  read))
      return ::testing::AssertionFailure() << "load: " << read.reason;
    const SongSnapshot& song = read.song;
    std::vector<Note> here, there;
    for (int k = 0; k < 16; ++k) {
      notes_of(get_topcurd(k), end_of_track(k), k, here);
      notes_of(song.track[k].data(), song.track[k].data() + song.track[k].size(), k, there);
    }
    std::sort(here.begin(), here.end());
    std::sort(there.begin(), there.end());
    if (here != there) {
      auto [a, b] = std::mismatch(here.begin(), here.end(), there.begin(), there.end());
      std::ostringstream s;
      s << here.size() << " notes, " << there.size() << " loaded back";
      if (a != here.end())
        s << "; first difference: tick " << std::get<0>(*a) << " track " << std::get<1>(*a)
          << " note " << std::get<2>(*a) << " gate " << std::get<3>(*a);
      if (b != there.end())
        s << " / loaded tick " << std::get<0>(*b) << " track " << std::get<1>(*b) << " note "
          << std::get<2>(*b) << " gate " << std::get<3>(*b);
      if (a != here.end()) {
        s << "\nrecords of the track:";
        int k = std::get<1>(*a);
        uint64_t t = 0;
        for (const uint8_t* p = get_topcurd(k); p < end_of_track(k); p += size_of(p)) {
          if (t + 100 > std::get<0>(*a) && t < std::get<0>(*a) + 100) {
            s << "\n  " << t << ":";
            for (int i = 0; i < size_of(p); ++i) s << " " << int(p[i]);
          }
          t += static_cast<uint64_t>(st_of(p));
        }
      }
      return ::testing::AssertionFailure() << s.str();
    }
    return ::testing::AssertionSuccess();
  }

  void run_commands(unsigned seed, int count = kCommands, std::vector<Before>* befores = nullptr) {
    rng_.seed(seed);
    Refusals = 0;
    bool first_save = true;
    for (int i = 0; i < count; ++i) {
      if (playing_ && AUTOPLAYF.load() == 0) auto_play(1);
      if (befores) history_settle();  // a save's set-up records are a step of their own
      if (befores) befores->push_back({history_undo_steps(), kept_song(), kept_marks(), false, Width, ""});
      std::string what = command();
      if (befores) {
        befores->back().mouse = what.rfind("mouse", 0) == 0;
        befores->back().what = what;
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + ", command " + std::to_string(i) + ": " + what);
      ASSERT_FALSE(chord_open());
      ASSERT_TRUE(block_walks());
      ASSERT_TRUE(cursor_on_shown_page());
      ASSERT_TRUE(area_and_marks_on_records());
      ASSERT_TRUE(answers_a_key());
      if (round_trip_ && i % kSaveEvery == kSaveEvery - 1) {
        // The first save puts the set-up records into the song: a step too.
        if (befores) {
          history_settle();
          befores->push_back({history_undo_steps(), kept_song(), kept_marks(), false, Width, "save"});
        }
        ASSERT_TRUE(save_loads_back(first_save));
        first_save = false;
      }
    }
    if (!befores) {
      EXPECT_GT(Refusals, 0) << "seed " << seed << " never reached the song's limit";
    }
  }

  static ::testing::AssertionResult play_pointers_on_records() {
    for (int ch = 0; ch < 16; ++ch)
      if (const uint8_t* p = play_position(ch); p && *p != kEndOfSong && !on_record(p))
        return ::testing::AssertionFailure() << "track " << ch << "'s play pointer inside a record";
    return ::testing::AssertionSuccess();
  }

  // After an undo or redo: the block sound, the page drawn afresh, and,
  // while playing, the tick run on with its pointers on records.
  ::testing::AssertionResult sound_after_step() {
    if (auto r = block_walks(); !r) return r;
    if (auto r = area_and_marks_on_records(); !r) return r;
    if (auto r = page_is_as_drawn_afresh(); !r) return r;
    if (!playing_) return ::testing::AssertionSuccess();
    if (AUTOPLAYF.load() == 0) auto_play(1);  // the song ended: it plays again
    sim().advance_ms(3);
    return play_pointers_on_records();
  }

  static ::testing::AssertionResult same_as(const Before& b) {
    if (!same_tracks(kept_song(), b.song) || !(kept_song().setup == b.song.setup))
      return ::testing::AssertionFailure() << "the records differ from before '" << b.what << "'";
    if (!(kept_song().settings == b.song.settings))
      return ::testing::AssertionFailure() << "the settings differ from before '" << b.what << "'";
    if (!(kept_marks() == b.marks))
      return ::testing::AssertionFailure() << "the marks differ from before '" << b.what << "'";
    SongCursor c = SongCursor::now();
    if (Width != b.width) {
      if (auto r = cursor_on_shown_page(); !r) return r;
      c.top = b.song.cursor.top;
    }
    if (!b.mouse && !(c == b.song.cursor)) {
      const SongCursor& w = b.song.cursor;
      return ::testing::AssertionFailure()
             << "the cursor is not where it was before '" << b.what << "': track " << c.ch << " (was "
             << w.ch << "), record " << c.curd << " (" << w.curd << "), tick " << c.tonty << " ("
             << w.tonty << "), area " << c.s_marker << "-" << c.e_marker << " (" << w.s_marker << "-"
             << w.e_marker << ") in track " << c.marker_ch << " (" << w.marker_ch << "), page "
             << c.top << " (" << w.top << ") from track " << c.disp_ch << " (" << w.disp_ch << ")";
    }
    return ::testing::AssertionSuccess();
  }

  // Commands, then every step undone (each command's song found again),
  // every step redone, and a new edit after undos that drops the rest.
  void undo_run(unsigned seed) {
    history_clear();
    std::vector<Before> befores;
    run_commands(seed, kUndoCommands, &befores);
    if (::testing::Test::HasFatalFailure()) return;
    history_settle();
    const SongSnapshot end = kept_song();
    const KeptMarks end_marks = kept_marks();
    const size_t steps = history_undo_steps();
    ASSERT_GT(steps, static_cast<size_t>(kUndoCommands / 10)) << "seed " << seed << " made few edits";
    ASSERT_EQ(history_redo_steps(), 0u);
    for (size_t k = befores.size(); k-- > 0;) {
      const size_t after = k + 1 < befores.size() ? befores[k + 1].steps : steps;
      if (after == befores[k].steps) continue;  // the command changed nothing
      SCOPED_TRACE("seed " + std::to_string(seed) + ", undo of command " + std::to_string(k) + ": " +
                   befores[k].what);
      while (history_undo_steps() > befores[k].steps) {
        ASSERT_TRUE(undo());
        ASSERT_TRUE(sound_after_step());
      }
      ASSERT_TRUE(same_as(befores[k]));
    }
    ASSERT_EQ(history_undo_steps(), 0u);
    EXPECT_FALSE(undo());
    // The cursor is where the first edit found it (checked above): commands
    // before it may have moved it.
    EXPECT_TRUE(same_tracks(kept_song(), befores.front().song) &&
                kept_song().settings == befores.front().song.settings && kept_marks() == befores.front().marks)
        << "undo of every step is not the song the commands started from";
    while (redo()) ASSERT_TRUE(sound_after_step());
    EXPECT_EQ(history_undo_steps(), steps);
    EXPECT_TRUE(same_tracks(kept_song(), end) && kept_song().settings == end.settings &&
                kept_song().setup == end.setup && kept_marks() == end_marks)
        << "redo of every step is not the song the commands left";
    // A few undone, then a new edit: the undone steps cannot come back.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(undo());
    ASSERT_EQ(history_redo_steps(), 3u);
    while (history_redo_steps() == 3u) {
      command();
      history_settle();
    }
    EXPECT_EQ(history_redo_steps(), 0u);
    EXPECT_FALSE(redo());
  }
  // CTRL+Z and CTRL+Y; true when they took a step.
  static bool undo() {
    const size_t n = history_undo_steps();
    key(Ctrl_keys, sc::kZ);
    return history_undo_steps() < n;
  }
  static bool redo() {
    const size_t n = history_undo_steps();
    key(Ctrl_keys, sc::kY);
    return history_undo_steps() > n;
  }

  // The area and mark commands take picks 18-24, the control dialogs 25,
  // quantize and recording 27 and 28 (in recording runs), the event list's
  // walk and edits 29-35, when they are in the run.
  int commands_ = 20;
  // Saves read back as the same notes. Quantizing brings notes closer than
  // their gates, and a file cannot tell overlapping notes of one pitch apart.
  bool round_trip_ = true;
  bool quantize_ = true;  // pick 27 records instead when false
  bool recording_ = false;  // the board is set up: picks 27 and 28 record
  bool undo_ = false;       // undo_run instead of the plain run
  bool playing_ = false;    // the song plays through the run (the board is set up)
  std::mt19937 rng_;
  std::filesystem::path dir_;
};

void full_track_runs(EntryRun& t, std::initializer_list<unsigned> seeds) {
  t.new_song(kDefaultSongBlock);
  init_mark();
  // Track 0 a few chords short of its limit.
  Bytes notes;
  long room = kMaxTrackBytes - 1 - kSetUpRecordBytes;
  for (long i = 0; i < room / 4 - 30; ++i) notes.insert(notes.end(), {60, 100, 16, 24});
  t.append(0, notes);
  t.cursor_at(0, 0);
  for (unsigned seed : seeds) {
    t.run(seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void full_block_runs(EntryRun& t, std::initializer_list<unsigned> seeds) {
  for (unsigned seed : seeds) {
    t.new_song(17 + kSetUpRecordBytes + 400);
    init_mark();
    t.cursor_at(0, 0);
    t.run(seed);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

void EntryRun::run(unsigned seed) {
  if (undo_)
    undo_run(seed);
  else
    run_commands(seed);
}

TEST_F(EntryRun, IntoAFullTrack) { full_track_runs(*this, {1u, 2u}); }

TEST_F(EntryRun, IntoAFullSongBlock) { full_block_runs(*this, {3u, 4u}); }

TEST_F(EntryRun, WithAreaCommandsAndMarksIntoAFullTrack) {
  commands_ = 27;
  full_track_runs(*this, {5u});
}

TEST_F(EntryRun, WithAreaCommandsAndMarksIntoAFullSongBlock) {
  commands_ = 27;
  full_block_runs(*this, {7u, 8u});
}

// Recording reads the board; its notes go in where the cursor is.
class RecordingEntryRun : public EntryRun {
 protected:
  void SetUp() override {
    EntryRun::SetUp();
    connect_board();
    Recorded_note_shown = recorded_note_shown;
    Recording_end_shown = recording_end_shown;
    commands_ = 29;
    recording_ = true;
    round_trip_ = false;
  }
  void TearDown() override {
    Recorded_note_shown = nullptr;
    Recording_end_shown = nullptr;
    platform::machine().timer().set_handler(nullptr);
    EntryRun::TearDown();
  }
};

TEST_F(RecordingEntryRun, WithRecordingIntoAFullTrackSavesReadBack) {
  quantize_ = false;
  round_trip_ = true;
  full_track_runs(*this, {12u});
}

TEST_F(RecordingEntryRun, WithQuantizeAndRecordingIntoAFullTrack) { full_track_runs(*this, {9u}); }

TEST_F(RecordingEntryRun, WithQuantizeAndRecordingIntoAFullSongBlock) { full_block_runs(*this, {10u, 11u}); }

TEST_F(EntryRun, WithTheEventListIntoAFullTrack) {
  commands_ = 36;
  full_track_runs(*this, {5u});
}

// Mouse clicks on the staff among the keys.
class MouseEntryRun : public EntryRun {
 protected:
  void SetUp() override {
    EntryRun::SetUp();
    ASSERT_EQ(init_mouse(), 0);
    Mousef = 1;
    commands_ = 37;
  }
  void TearDown() override {
    end_mouse();
    Mousef = -2;
    EntryRun::TearDown();
  }
};

TEST_F(MouseEntryRun, IntoAFullTrack) { full_track_runs(*this, {13u}); }

TEST_F(MouseEntryRun, IntoAFullSongBlock) { full_block_runs(*this, {14u, 15u}); }

TEST_F(EntryRun, WithTheEventListIntoAFullSongBlock) {
  commands_ = 36;
  full_block_runs(*this, {3u, 4u});
}

// Picks 37 and 38, the settings and the track channels, are undo runs' own.
TEST_F(EntryRun, UndoAndRedoOfEveryKindOfEditIntoAFullTrack) {
  undo_ = true;
  commands_ = 39;
  full_track_runs(*this, {21u});
}

TEST_F(EntryRun, UndoAndRedoOfEveryKindOfEditIntoAFullSongBlock) {
  undo_ = true;
  commands_ = 39;
  full_block_runs(*this, {22u});
}

TEST_F(RecordingEntryRun, UndoAndRedoWithQuantizeAndRecordingIntoAFullTrack) {
  undo_ = true;
  full_track_runs(*this, {23u});
}

TEST_F(MouseEntryRun, UndoAndRedoOfMouseEditsIntoAFullTrack) {
  undo_ = true;
  full_track_runs(*this, {24u});
}

// The song plays while the edits, the undos and the redos go on: the play
// pointers follow every step. Keys from the MIDI keyboard enter nothing
// while playing, so the edits are the keys' and the dialogs'.
class PlayingUndoRun : public RecordingEntryRun {
 protected:
  void SetUp() override {
    RecordingEntryRun::SetUp();
    reset_playback();
    recording_ = false;
    round_trip_ = false;
    commands_ = 39;
    undo_ = true;
    playing_ = true;
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    RecordingEntryRun::TearDown();
  }
};

TEST_F(PlayingUndoRun, IntoAFullTrack) { full_track_runs(*this, {25u}); }

// Three tracks of notes that play for minutes, the edits among them.
TEST_F(PlayingUndoRun, AmongThreeTracksOfNotes) {
  new_song(kDefaultSongBlock);
  init_mark();
  for (int ch = 0; ch < 3; ++ch) {
    Bytes notes;
    for (int i = 0; i < 600; ++i)
      notes.insert(notes.end(), {static_cast<uint8_t>(48 + ch * 7 + i % 5), 100, 16, 24});
    append(ch, notes);
  }
  cursor_at(1, 0);
  run(26u);
}

}  // namespace
}  // namespace stepstaff::test
