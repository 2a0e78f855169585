// The track list of GRPH+T and the sub-command menu: one line per track,
// showing its channel slot or MUTE.
#include <cstdio>

#include "score/key_scan.h"
#include "midi/playback.h"
#include "platform/console.h"
#include "platform/irq.h"
#include "score/track_dialogs.h"
#include "screen/color.h"
#include "screen/select_list.h"
#include "song/edit_history.h"
#include "song/song_info.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr int kTracks = 16;
constexpr int kMuted = 255;

void set_slot(int track, int slot) {
  platform::IrqGuard lock;  // the playback tick maps tracks through TCH
  // A note sounding on the track ends on the channel it began on; after the
  // change its note-off would go elsewhere, or nowhere for a muted track.
  PlayTrack& p = Play[track];
  for (int i = 0; i < 8; ++i)
    if (p.gt[i] != 0) release_slot(p, track, i);
  TCH[track] = slot;
}

// A channel key on track t (0-15); false when it changes nothing.
bool channel_key(int key, int t, int* kept) {
  const int slot = TCH[t];
  switch (key) {
    case list_key::kRight:
      if (slot == kMuted || slot >= 15) return false;
      set_slot(t, slot + 1);
      return true;
    case list_key::kLeft:
      if (slot == kMuted || slot <= 0) return false;
      set_slot(t, slot - 1);
      return true;
    case ' ':
      if (slot == kMuted) {
        set_slot(t, kept[t]);
      } else {
        kept[t] = slot;
        set_slot(t, kMuted);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

void transf_bar(int i) {
  if (i < 1 || i > kTracks) return;
  con::gotoxy(2, i + 1);
  if (TCH[i - 1] == kMuted)
    con::cprintf("trk%2d->MUTE", i);
  else
    con::cprintf("trk%2d->ch%2d", i, TCH[i - 1] + 1);
}

void transf_channel() {
  history_name("track channel");
  // A track muted before the list opened comes back on the slot of its
  // 1-based number; the last track has no slot 16 and takes 15.
  int kept[kTracks];
  for (int t = 0; t < kTracks; ++t) kept[t] = t + 1 < kTracks ? t + 1 : kTracks - 1;
  ListDialog d;
  d.frame = TWINDOW(30, 5, 13, 18);
  d.back_color = C_window_back;
  d.select_color = C_window_on;
  d.save_mode = 3;
  d.title = " track midi";
  // The key that opened the list (GRPH+T has no character) would stand in
  // the console's way until another key came, and the mouse with it.
  clear_keybuffer();
  d.count = kTracks;
  d.draw = [](int) {
    con::textattr(T_dialog);
    for (int i = 1; i <= kTracks; ++i) transf_bar(i);
  };
  d.on_key = [&kept](int key, const ListState& s) {
    const int t = s.entry();
    if (t < 0 || t >= kTracks || (key != list_key::kLeft && key != list_key::kRight && key != ' '))
      return ListStep::kPass;
    if (channel_key(key, t, kept)) {
      con::textattr(T_dialog);
      transf_bar(s.line);
    }
    return ListStep::kStay;
  };
  d.on_press = [](int button, const ListState& s) {
    if (s.line == 0) return int(list_key::kEnter);
    return button == -1 ? int(list_key::kLeft) : int(list_key::kRight);
  };
  run_list(d);
}

}  // namespace stepstaff
