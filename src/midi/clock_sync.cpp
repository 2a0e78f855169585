#include "midi/clock_sync.h"

#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/realtime_bytes.h"
#include "platform/irq.h"
#include "song/song_info.h"

namespace stepstaff {

namespace {

// A clock is Division / 24 ticks, which is seldom whole: the fraction is
// carried from clock to clock (in 24ths of a tick), so the song keeps the
// master's time over any length and a Division below 24 still advances.
int Clock_share = 0;

}  // namespace

void reset_clock_share() {
  platform::IrqGuard g;
  Clock_share = 0;
}

int ticks_for_clock() {
  const int division = Division > 0 ? Division : 1;
  Clock_share += division;
  const int ticks = Clock_share / 24;
  Clock_share %= 24;
  return ticks;
}

// Tick by tick, so every step keeps its remainder: an event is played at the
// first clock at or after its time, and the next step counts from its time.
void MIDI_CLOCK_IN() {
  for (int n = ticks_for_clock(); n > 0; --n) play_tick();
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
