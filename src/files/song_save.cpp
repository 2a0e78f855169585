#include "files/song_save.h"

#include <cstdio>
#include <cstring>

#include "files/file_dialog.h"
#include "files/meta_records.h"
#include "files/smf_writer.h"
#include "files/song_file.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/color.h"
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

bool save_song(const std::string& path, bool first_save, std::string& err) {
  Bytes head;
  if (!find_tempo()) {
    Bytes t = tempo_record(Tempo);
    head.insert(head.end(), t.begin(), t.end());
  }
  if (first_save) {
    Bytes c = code_record(Code), b = beat_record(Rith);
    head.insert(head.end(), c.begin(), c.end());
    head.insert(head.end(), b.begin(), b.end());
  }
  Bytes image = smf_image(head);
  if (!write_song_file(path, image, err)) return false;
  if (!head.empty()) {
    // The file has them either way; the song keeps them when there is room
    // (the save itself went well, so a full song is not reported here).
    long n = static_cast<long>(head.size());
    uint8_t* top = get_topcurd(0);
    if (free_bytes() >= n && Data_width[0] + n < kMaxTrackBytes &&
        insert_set_up_records(head.data(), n)) {
      follow_insert(Curd, top, n);
      follow_insert(Cp.curd, top, n);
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
}

}  // namespace stepstaff
