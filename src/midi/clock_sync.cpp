#include "midi/clock_sync.h"

#include <algorithm>
#include <cmath>

#include "midi/clock_estimate.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/realtime_bytes.h"
#include "platform/irq.h"
#include "platform/machine.h"
#include "song/song_info.h"

namespace stepstaff {

namespace {

// A clock is Division / 24 ticks, which is seldom whole: the fraction is
// carried from clock to clock (in 24ths of a tick), so the song keeps the
// master's time over any length and a Division below 24 still advances.
int Clock_share = 0;

// Where slave playback stands against the master's clocks (all under the
// interrupt lock). Ticks and clocks count from the start.
struct Follow {
  bool on = false;
  int64_t clocks = 0;     // clocks taken
  int64_t done = 0;       // ticks played
  int64_t brought = 0;    // ticks the clocks taken bring
  int64_t before = 0;     // ticks the clocks before the last one bring
  uint64_t last_at = 0;   // when the last clock arrived
  uint64_t before_at = 0;  // and the one before it
  ClockEstimate estimate;
};
Follow F;

int64_t division() { return Division > 0 ? Division : 1; }

// The last tick that lies before the next clock's position; a tick on that
// clock waits for it. Without a period yet, only what the clocks brought.
int64_t last_playable() {
  if (!F.estimate.ready()) return F.brought;
  return std::max(F.brought, ((F.clocks + 1) * division() - 1) / 24);
}

// When tick n (counted from the start) may play: what a clock brought at
// its arrival, a tick between clocks at its place by the measured period.
double due_us(int64_t n) {
  if (n <= F.before) return double(F.before_at);
  if (n <= F.brought) return double(F.last_at);
  const double clocks_on = double(n * 24 - F.clocks * division()) / double(division());
  return std::max(double(F.last_at), F.estimate.at(clocks_on));
}

void play_due(uint64_t now_us) {
  for (const int64_t last = last_playable(); F.done < last && due_us(F.done + 1) <= double(now_us); ++F.done)
    play_tick();
}

// Wakes for the next tick that acts; the quiet ones before it play with it.
// A tick that acts only after the next clock waits for that clock.
void arm_next() {
  auto& alarm = platform::machine().alarm();
  const uint64_t ahead = ticks_until_action();
  const int64_t room = last_playable() - F.done;
  if (ahead == UINT64_MAX || room <= 0 || ahead > uint64_t(room)) {
    alarm.disarm();
    return;
  }
  alarm.arm(uint64_t(std::ceil(due_us(F.done + int64_t(ahead)))));
}

void ring() {
  platform::IrqGuard g;
  if (!F.on) return;
  play_due(platform::machine().now_us());
  arm_next();
  midi_flush();
}

}  // namespace

void start_following() {
  platform::IrqGuard g;
  Clock_share = 0;
  F = Follow{};
  F.on = true;
  platform::machine().alarm().set_handler(ring);
}

void stop_following() {
  platform::IrqGuard g;
  if (!F.on) return;
  F.on = false;
  platform::machine().alarm().disarm();
}

int ticks_for_clock() {
  Clock_share += int(division());
  const int ticks = Clock_share / 24;
  Clock_share %= 24;
  return ticks;
}

void MIDI_CLOCK_IN(uint64_t arrival_us) {
  platform::IrqGuard g;
  F.before = F.brought;
  F.before_at = F.last_at;
  F.brought += ticks_for_clock();
  ++F.clocks;
  F.last_at = arrival_us;
  F.estimate.clock(double(arrival_us));
  play_due(platform::machine().now_us());
  if (F.on) arm_next();
}

void MIDI_CLOCK_INT(uint8_t byte) {
  platform::IrqGuard g;
  if (byte == midi_byte::kTimingClock) {
    MIDI_CLOCK_IN(platform::arrival_us());
  } else if (byte == midi_byte::kStop) {
    stop_following();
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
