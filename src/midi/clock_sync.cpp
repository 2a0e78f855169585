#include "midi/clock_sync.h"

#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/realtime_bytes.h"
#include "platform/irq.h"
#include "song/song_info.h"

namespace stepstaff {

void MIDI_CLOCK_IN() {
  const int dt = Division / 24;
  if (dt == 0) return;  // below 24 ticks a quarter a clock is less than a tick
  for (int ch = 0; ch < 16; ++ch) {
    PlayTrack& p = Play[ch];
    if (!p.pointer) continue;
    for (int i = 0; i < 8; ++i) {
      if (p.gt[i] == 0) continue;
      uint16_t before = p.gt[i];
      p.gt[i] = static_cast<uint16_t>(before - dt);
      if (p.gt[i] == 0 || p.gt[i] >= before) release_slot(p, ch, i);  // ended, or passed below 0
    }
    int32_t before = p.st;
    p.st -= dt;
    if (p.st <= 0 || p.st >= before) SOUND_IN(ch);
  }
}

void MIDI_CLOCK_INT(uint8_t byte) {
  platform::IrqGuard g;
  if (byte == midi_byte::kTimingClock) {
    MIDI_CLOCK_IN();
  } else if (byte == midi_byte::kStop) {
    DISABLE_MIDI_INT();
    set_midi_vector(MIDI_RX_INT);
    midi_buff_put(midi_byte::kStop);
  } else {
    // The MIDI keyboard stays readable: the main loop takes live program
    // changes from it while slaved.
    MIDI_RX_INT(byte);
  }
  midi_flush();
}

}  // namespace stepstaff
