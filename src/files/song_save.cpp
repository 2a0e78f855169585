#include "files/song_save.h"

#include <cstdio>
#include <cstring>

#include "files/file_dialog.h"
#include "files/recovery_file.h"
#include "files/smf_writer.h"
#include "files/song_file.h"
#include "files/unsaved_song.h"
#include "midi/playback.h"
#include "platform/console.h"
#include "platform/irq.h"
#include "platform/keyboard.h"
#include "score/status_line.h"
#include "screen/color.h"
#include "song/meta_records.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

char File_name[kFileNameSize];

namespace {

// Keeps the cursor on its record across an insertion at pos. A cursor at pos
// itself stays: the step-0 records inserted there open its time position.
void follow_insert(uint8_t*& p, const uint8_t* pos, long n) {
  if (p && p > pos) p += n;
}

}  // namespace

namespace {

void set_tempo_bytes(uint8_t* rec, uint32_t tempo) {
  rec[3] = static_cast<uint8_t>(tempo >> 16);
  rec[4] = static_cast<uint8_t>(tempo >> 8);
  rec[5] = static_cast<uint8_t>(tempo);
}

// The records the file has at the top of track 0 that the song does not: the
// set-up records kept beside the song, a tempo when there is none, and on the
// first save the key and time signature. A tempo set with the tempo keys
// goes into the song's opening tempo record (song_tempo, to restore on a
// failed save) or, without one, into a new one.
Bytes file_head(bool first_save, uint8_t*& song_tempo) {
  Bytes head = Setup_records;
  song_tempo = nullptr;
  uint8_t* in_head = opening_tempo(head.data(), head.data() + head.size());
  uint8_t* top = get_topcurd(0);
  uint8_t* in_song = in_head ? nullptr : opening_tempo(top, top + Data_width[0]);
  bool add = !in_head && !find_tempo();
  if (Tempo_keyed) {
    if (in_head) {
      set_tempo_bytes(in_head, Tempo);
    } else if (in_song) {
      song_tempo = in_song;
    } else {
      add = true;
    }
  }
  if (add) {
    Bytes t = tempo_record(Tempo);
    head.insert(head.begin(), t.begin(), t.end());
  }
  if (first_save) {
    Bytes c = code_record(Code), b = beat_record(Rith);
    head.insert(head.end(), c.begin(), c.end());
    head.insert(head.end(), b.begin(), b.end());
  }
  return head;
}

}  // namespace

Bytes song_file_image() {
  uint8_t* song_tempo = nullptr;
  Bytes head = file_head(false, song_tempo);
  if (!song_tempo) return smf_image(head);
  // A keyed tempo goes into the song's opening tempo record only for the
  // writing: the song itself stays as it is.
  platform::IrqGuard lock;
  uint8_t was[3];
  std::memcpy(was, song_tempo + 3, 3);
  set_tempo_bytes(song_tempo, Tempo);
  Bytes image = smf_image(head);
  std::memcpy(song_tempo + 3, was, 3);
  return image;
}

bool save_song(const std::string& path, bool first_save, std::string& err) {
  uint8_t* song_tempo = nullptr;
  Bytes head = file_head(first_save, song_tempo);
  uint8_t was[3] = {};
  if (song_tempo) {
    platform::IrqGuard lock;
    std::memcpy(was, song_tempo + 3, 3);
    set_tempo_bytes(song_tempo, Tempo);
  }
  Bytes image = smf_image(head);
  if (!write_song_file(path, image, err)) {
    platform::IrqGuard lock;
    if (song_tempo) std::memcpy(song_tempo + 3, was, 3);
    return false;
  }
  Tempo_keyed = false;
  Setup_records.clear();
  if (!head.empty()) {
    // The file has them either way; the song keeps them when there is room,
    // else they are kept beside it for the next save (the save itself went
    // well, so a full song is not reported here).
    long n = static_cast<long>(head.size());
    uint8_t* top = get_topcurd(0);
    if (free_bytes() >= n && Data_width[0] + n < kMaxTrackBytes &&
        insert_set_up_records(head.data(), n)) {
      follow_insert(Curd, top, n);
      follow_insert(Cp.curd, top, n);
    } else {
      Setup_records = head;
    }
  }
  return true;
}

namespace {

// The overwrite question: the name to save under, or false to stop.
bool confirm_name(char* path) {
  TWINDOW twd;
  open_name_window(&twd, T_dialog, "over write (y) rename (r) ");
  int key = platform::con::getch();
  tw_close(&twd);
  if (key == 'y') return true;
  if (key == 'r') return ask_file_name("input new_name              ", T_debugg, path);
  platform::keyboard().flush();
  return false;
}

}  // namespace

void stm2std() {
  platform::keyboard().flush();
  char path[kFileNameSize];
  bool first_save = File_name[0] == 0;
  if (first_save) {
    if (!ask_file_name("input file_name ", T_dialog, path)) return;
  } else {
    std::memcpy(path, File_name, kFileNameSize);
    if (file_exists(path) && !confirm_name(path)) return;
  }
  std::string err;
  if (!save_song(path, first_save, err)) {
    char text[kFileNameSize + 200];
    std::snprintf(text, sizeof text, "%s can't save: %s", path, err.c_str());
    dialog_message(text);
    return;
  }
  std::memcpy(File_name, path, kFileNameSize);
  mark_song_saved();
  drop_recovery_file();
  saved_report(path);
}

}  // namespace stepstaff
