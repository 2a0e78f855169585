#include "files/song_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "files/file_dialog.h"
#include "files/file_selector.h"
#include "files/recovery_file.h"
#include "files/smf_reader.h"
#include "files/song_file.h"
#include "files/song_save.h"
#include "files/unsaved_song.h"
#include "midi/playback.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "score/status_line.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "screen/text_rows.h"
#include "song/meta_records.h"
#include "song/note_value.h"
#include "song/song_snapshot.h"
#include "song/track.h"

namespace stepstaff {

namespace con = platform::con;

void show_file_message(const char* text) { dialog_message(text); }

void (*File_message)(const char* text) = show_file_message;

namespace {

void message(const char* fmt, const char* a, const char* b = "") {
  char buf[600];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  if (File_message) File_message(buf);
}

// Enter cuts the track being read; other keys are dropped.
bool enter_pressed() {
  bool enter = false;
  while (con::kbhit())
    if (con::getch() == 13) enter = true;
  return enter;
}

// What the reader changed or left out of the file, one clause each.
std::string load_notes(const SmfRead& read) {
  std::string s;
  auto add = [&s](const std::string& clause) { s += (s.empty() ? "" : "; ") + clause; };
  if (read.tracks_split > 0) {
    int tracks = read.tracks_read + read.tracks_split;
    if (read.format == 0) add("format 0: split into " + std::to_string(tracks) + " tracks");
    else add("split by channel into " + std::to_string(tracks) + " tracks");
  }
  if (!read.channels_left.empty()) {
    std::string ch;
    for (int c : read.channels_left) ch += (ch.empty() ? "" : ",") + std::to_string(c + 1);
    add("no track left for channel" + std::string(read.channels_left.size() > 1 ? "s " : " ") + ch);
  }
  if (read.tracks_left > 0) add(std::to_string(read.tracks_left) + " tracks after the 16th left out");
  if (read.malformed > 0) add(std::to_string(read.malformed) + " broken meta events left out");
  if (read.shortened > 0) add(std::to_string(read.shortened) + " notes cut to gate 16383");
  return s;
}

}  // namespace

// Drawn by the load window while tracks are read; null draws nothing.
void (*Load_progress)(int track) = nullptr;
void (*Song_loaded)() = nullptr;

int get_file(const char* file_name) {
  Bytes data;
  std::string err;
  if (!read_song_file(file_name, data, err)) {
    if (file_exists(file_name)) message("%s can't load: %s\n", file_name, err.c_str());
    else message("%s can't find\n", file_name);
    return -1;
  }
  SmfRead read;
  if (!std2song(data.data(), data.size(), Buffer_size - 17, read, enter_pressed, Load_progress)) {
    if (read.error == SmfError::NoHeader) message("%s can't find MThd\n", file_name);
    else message("%s can't load: %s\n", file_name, read.reason.c_str());
    return -1;
  }
  stop_playback();
  // Programs that playback changed while the file was read are kept.
  std::copy(std::begin(Pgm_no), std::end(Pgm_no), std::begin(read.song.settings.pgm_no));
  if (!read.song.restore()) {
    message("%s can't load: %s\n", file_name, "the song does not fit in the song block");
    return -1;
  }
  forget_play_state();
  // The file's last tempo is the one in effect; when it is not the song's
  // opening tempo, the tempo keys change that later passage.
  uint32_t opening = opening_tempo_value();
  Mid_song_tempo = opening != 0 && opening != Tempo;
  std::string notes = load_notes(read);
  if (!notes.empty()) message("%s: %s\n", file_name, notes.c_str());
  return 0;
}

namespace {

void progress_bar(int track) {
  CursorHidden hidden;
  GFILLCOLOR(C_window_on);
  GBAR(4, 16, 16 * (track + 1) + 4, 32);
}

// The note-entry template keeps its note value and articulation in the new
// time base.
void convert_template() {
  int kont = get_kont(Cur.gt, Cur.st);
  Cur.st = static_cast<int32_t>(onty_step(Cur.onp));
  Cur.gt = get_gt(kont, Cur.st);
}

void song_loaded() {
  if (Song_loaded) Song_loaded();
}

// File_name for the chosen entry: as it is in the directory loading started
// in, else with its whole path, so that the next save goes back to it.
bool name_for(const char* pick, const std::string& start, char* out) {
  std::string here = platform::current_dir();
  std::string path = here == start ? std::string(pick) : here + "/" + pick;
  if (path.size() >= static_cast<size_t>(kFileNameSize)) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

void new_song() {
  stop_playback();
  File_name[0] = 0;
  reset_template();
  SongSnapshot::blank().restore();
  forget_play_state();
  clear_text_rows();
  mark_song_saved();
  song_loaded();
}

namespace {

// Reads path under the wait window; 0 when the song is now that file's,
// with name (kFileNameSize bytes) as its File_name.
int read_under_wait_window(const char* path, const std::string& start, const char* name) {
  TWINDOW twd = kWaitWindow;
  twd.back_color = C_window_off;
  tw_open(&twd, 3);
  platform::con::textattr(platform::text_attr::kBlink);
  platform::con::cputs(" Wait a moment");
  platform::con::gotoxy(2, 2);
  platform::con::textattr(0);
  Load_progress = progress_bar;
  int r = path ? get_file(path) : -1;
  if (!path) show_file_message("the path is too long to keep");
  Load_progress = nullptr;
  platform::change_dir(start);
  tw_close(&twd);
  if (r == 0) {
    // Only a song that loaded takes the file's name: a failed load must not
    // point the next save at the file the user wanted to read.
    std::memcpy(File_name, name, kFileNameSize);
    convert_template();
    song_loaded();
    if (Mousef == 1) clear_mouse_buffer();
  }
  return r;
}

}  // namespace

int load_std() {
  std::string start = platform::current_dir();
  special_key(1, 1);
  platform::keyboard().flush();
  set_first_entry("new_file");
  std::string recover;
  set_lead_entry(recovery_offer(recover) ? recover.c_str() : "");
  const char* pick = select_file("*.std", "*.mid");
  const bool recovering = pick && picked_lead(pick);
  set_lead_entry("");
  int result = -1;
  if (pick && picked_first(pick)) {
    platform::change_dir(start);
    new_song();
    result = 0;
  } else if (recovering) {
    // The song read back keeps the file name it had, and counts as changed
    // until it is saved: it is on no disk of the user's.
    char name[kFileNameSize];
    recovered_file_name(name);
    if (read_under_wait_window(recovery_path().c_str(), start, name) == 0) {
      mark_song_unsaved();
      recovery_taken();
    }
    result = 0;
  } else if (pick) {
    char path[kFileNameSize];
    bool named = name_for(pick, start, path);
    if (read_under_wait_window(named ? pick : nullptr, start, path) == 0) mark_song_saved();
    result = 0;
  } else {
    platform::change_dir(start);
  }
  special_key(1, -2);
  return result;
}

}  // namespace stepstaff
