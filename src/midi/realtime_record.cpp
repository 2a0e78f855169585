#include "midi/realtime_record.h"

#include "midi/midi_driver.h"
#include "midi/note_pairing.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/recording_state.h"
#include "platform/console.h"
#include "platform/irq.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "screen/mouse_driver.h"
#include "screen/window.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

void (*Recorded_note_shown)(long step) = nullptr;
void (*Recording_end_shown)() = nullptr;
void (*Recording_shift_shown)(bool shifted) = nullptr;

namespace {

namespace sc = platform::scan;
namespace con = platform::con;
constexpr int kRecordKey = 9;

struct Controls {
  int last_key = 0;
  bool left = false, right = false;
  bool shifted = false;
};

void follow_shift(Controls& c) {
  const bool shifted = (platform::keyboard().shift_state() & 0x01) != 0;
  if (shifted == c.shifted) return;
  c.shifted = shifted;
  if (Recording_shift_shown) Recording_shift_shown(shifted);
}

// The command keys read while recording; true when recording is to stop.
bool command_keys(Controls& c) {
  follow_shift(c);
  auto& kb = platform::keyboard();
  const int key = kb.peek_scan();
  const bool fresh = key != 0 && key != c.last_key;
  c.last_key = key;
  if (key != 0) kb.reset();
  if (fresh && key == sc::shifted_f(6)) tempo(0);
  if (fresh && key == sc::shifted_f(7)) tempo(1);
  if (fresh && key == sc::kF9) return true;
  if (Mousef != 1) return false;
  while (const MouseEvent* e = MOUSE_IN()) {
    if (e->code == mouse_code::kNone) break;
    if (e->code == mouse_code::kLeftPressed) c.left = true;
    if (e->code == mouse_code::kLeftReleased) c.left = false;
    if (e->code == mouse_code::kRightPressed) c.right = true;
    if (e->code == mouse_code::kRightReleased) c.right = false;
  }
  return c.left && c.right;
}

// Inserts the note at the cursor; false when the song block has no room.
bool insert(const RecordedNote& n) {
  ONP r;
  r.note = n.note, r.level = n.level;
  r.gt = static_cast<uint16_t>(n.gate);
  r.st = static_cast<int32_t>(n.step);
  if (!write_curd(Curd, r)) return false;
  if (n.step != 0 && Recorded_note_shown) Recorded_note_shown(static_cast<long>(n.step));
  Curd = inc_curd(Curd);
  Tonty += n.step;
  return true;
}

void show_error() {
  con::gotoxy(1, 12);
  con::cputs("ERR");
}

void show_lost(uint32_t& shown) {
  const uint32_t lost = Ring_lost.load();
  if (lost == shown) return;
  shown = lost;
  con::gotoxy(4, 3);
  con::cprintf(kNotesLostFormat, lost);
}

// Writes every note that is complete; false when one found no room.
bool write_notes(NotePairing& pairing, int stop_cnt) {
  RecordedNote n;
  while (pairing.next(&n, stop_cnt)) {
    if (pairing.take_error()) show_error();
    if (!insert(n)) return false;
  }
  if (pairing.take_error()) show_error();
  return true;
}

void key_shown(int status) {
  if (Play_key_shown) Play_key_shown(kRecordKey, status);
}

}  // namespace

void midi_realtime() {
  if (AUTOPLAYF != 0) return;
  auto& m = platform::machine();
  key_shown(1);
  REALTIMEF = 1;
  if (Tempo_shown) Tempo_shown(1);
  m.delay_ms(200);
  platform::keyboard().reset();
  realtime_start();
  NotePairing pairing;
  pairing.reset();
  con::gotoxy(1, 12);
  Controls controls;
  uint32_t lost_shown = 0;
  bool room = true;
  while (room) {
    if (command_keys(controls)) break;
    room = write_notes(pairing, -1);
    show_lost(lost_shown);
    if (room) m.delay_ms(1);
  }
  if (room) {
    // The notes still open when the key was pressed end there.
    int stop;
    {
      platform::IrqGuard g;
      stop = CNT;
    }
    write_notes(pairing, stop);
  }
  end_realtime();
  if (controls.shifted && Recording_shift_shown) Recording_shift_shown(false);
  if (Tempo_shown) Tempo_shown(-2);
  key_shown(-2);
  REALTIMEF = -2;
  m.delay_ms(200);
  platform::keyboard().reset();
  while (midi_message_ready()) KEYBOAD();
  if (Mousef == 1) clear_mouse_buffer();
  if (Recording_end_shown) Recording_end_shown();
}

}  // namespace stepstaff
