#include "files/qy10_dump.h"

#include <cstring>

#include "files/qy10_stream.h"
#include "files/qy10_transfer.h"
#include "files/song_file.h"
#include "files/song_save.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "screen/notice.h"
#include "screen/window.h"
#include "song/song_info.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr TWINDOW kTransferWindow(21, 6, 32, 2);

void progress_bar(const TWINDOW& twd, int tracks) {
  CursorHidden hidden;
  const WINDOW& wd = twd.wd;
  GVIEWPORT(wd.x_base, wd.y_base, wd.x_base + wd.x_width, wd.y_base + wd.y_width);
  GFILLCOLOR(C_window_on);
  GBAR(4, 16, 60 * (tracks + 1) + 4, 32);
}

// ESC ends the data early; other keys are dropped.
bool esc_pressed() {
  bool esc = false;
  while (con::kbhit())
    if (con::getch() == 0x1B) esc = true;
  return esc;
}

std::string track_list(const std::vector<int>& tracks) {
  std::string s = tracks.size() == 1 ? "track " : "tracks ";
  for (size_t i = 0; i < tracks.size(); ++i) s += (i ? ", " : "") + std::to_string(tracks[i] + 1);
  return s;
}

// What the user should know besides where the file went.
std::string warnings(const Qy10Stream& s, bool stopped, bool tempo_limited) {
  std::vector<std::string> w;
  if (MIDI_IF == 0) w.push_back("no MIDI interface: nothing sent");
  if (stopped) w.push_back("stopped by ESC");
  if (!s.left_out.empty()) w.push_back(track_list(s.left_out) + " not sent: no room");
  if (!s.cut.empty()) w.push_back(track_list(s.cut) + " cut at 30000 bytes");
  if (s.notes_limited > 0) w.push_back(std::to_string(s.notes_limited) + " notes cut to length 2047");
  if (tempo_limited) w.push_back("tempo sent as 255");
  std::string out;
  for (const std::string& x : w) out += (out.empty() ? "" : "; ") + x;
  return out;
}

}  // namespace

std::string qy10_file_name() {
  std::string name = File_name;
  if (name.empty()) return "qy10.syx";
  size_t slash = name.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = name.rfind('.');
  // A name that only begins with a dot has no extension to replace.
  if (dot != std::string::npos && dot > start) name.resize(dot);
  return name + ".syx";
}

void make_qy10siquence_data() {
  // Played notes must not land inside the exclusive message.
  stop_playback();
  platform::keyboard().flush();
  DISABLE_MIDI_INT();
  Qy10Stream stream = make_qy10_stream();
  const uint32_t tempo = Tempo.load();
  const bool tempo_limited = tempo == 0 || 60000000u / tempo > 255;
  int attr = con::getattr();
  TWINDOW twd = kTransferWindow;
  twd.back_color = C_window_off;
  tw_open(&twd, 3);
  con::textattr(platform::text_attr::kBlink);
  con::cputs("QY10 bulk transfer");
  clear_qy10_sent();
  bool stopped = send_sequence(
      stream.bytes, [&](int n) { progress_bar(twd, n); }, esc_pressed);
  send_setup();
  con::textattr(attr);
  tw_close(&twd);
  ENABLE_MIDI_INT();

  std::string file = qy10_file_name();
  std::string err;
  std::string line1 = write_song_file(file, Qy10_sent, err) ? "QY10 data saved as " + file
                                                            : file + " can't save: " + err;
  clear_qy10_sent();
  std::string line2 = warnings(stream, stopped, tempo_limited);
  show_notice(line1.c_str(), line2.empty() ? nullptr : line2.c_str());
}

}  // namespace stepstaff
