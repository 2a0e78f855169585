// The recording clock: the tick count, the metronome, MIDI clock out and the
// ring of received notes, each stamped with the tick it arrived in.
#include <algorithm>
#include <memory>

#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/realtime_bytes.h"
#include "midi/recording_state.h"
#include "platform/irq.h"
#include "platform/machine.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

constexpr uint8_t kClickNote = 0x44;
constexpr uint8_t kAccentLevel = 0x40, kPlainLevel = 0x20;

std::unique_ptr<RingEntry[]> Ring;
uint32_t Ticks_run = 0;   // ticks since the clock started, not wrapped
uint64_t Tick_time = 0;   // when the current tick began (machine time, us)

// The tick a note that arrived at arrival_us falls in. The tick that reads
// it may come up to a host MIDI period later; the stamp puts it back where
// it was played. Never before the recording started.
uint16_t tick_of(uint64_t arrival_us) {
  const int64_t d = static_cast<int64_t>(arrival_us) - static_cast<int64_t>(Tick_time);
  const int64_t tempo = std::max<int64_t>(1, Tempo.load());
  const int64_t scaled = d * Division;
  int64_t ticks = scaled >= 0 ? scaled / tempo : -((-scaled + tempo - 1) / tempo);
  ticks = std::clamp<int64_t>(ticks, -static_cast<int64_t>(std::min<uint32_t>(Ticks_run, kCntWrap - 1)),
                              kCntWrap - 1);
  return static_cast<uint16_t>((CNT + kCntWrap + ticks) % kCntWrap);
}

void store(uint16_t key, uint16_t cnt) {
  if (inc_ptr(Midi_buff) == Ring_read) {  // the end mark would land on an unread entry
    Ring_lost.fetch_add(1);
    return;
  }
  Midi_buff_top[Midi_buff] = {key, cnt};
  Midi_buff = inc_ptr(Midi_buff);
}

void metronome() {
  const int p = CNT % Division;
  if (p == Division / 4) {
    SOUND_WRITE(kClickNote, 0, Ch);
  } else if (p == 1) {
    if (--Btc <= 0) {
      SOUND_WRITE(kClickNote, kAccentLevel, Ch);
      Btc = Bt;
    } else {
      SOUND_WRITE(kClickNote, kPlainLevel, Ch);
    }
  }
}

// Every note event waiting in the receive ring goes into the recording ring.
void take_notes() {
  bool any = false;
  for (;;) {
    const uint16_t key = KEYBOAD();
    if ((key & 0xFF) == 0xFF) break;
    if ((key & 0xFF) >= 0x80) continue;  // Start, Stop, exclusive bytes
    // Echoed as a whole message on the current track's channel.
    if (Throu == 1) SOUND_WRITE(key & 0xFF, key >> 8, Ch);
    store(key, tick_of(keyboad_arrival_us()));
    any = true;
  }
  if (any) Midi_buff_top[Midi_buff].key = kRingEnd;
}

}  // namespace

void realtime_int() {
  platform::IrqGuard g;
  carry_timer_fraction();
  if (--TIM > 0) return;
  TIM = PRISCALL;
  auto& m = platform::machine();
  Tick_time = m.now_us() - std::min<uint64_t>(m.now_us(), m.timer().late_us());
  CNT = static_cast<uint16_t>((CNT + 1) % kCntWrap);
  ++Ticks_run;
  const int per_clock = Division / 24;
  if (SYNC == 1 && per_clock > 0 && CNT % per_clock == 0) midi_out(midi_byte::kTimingClock);
  if (Metro == 1 && Division > 0) metronome();
  if (Midi_buff_top) take_notes();
  midi_flush();
}

void realtime_start() {
  platform::IrqGuard g;
  if (int bt = clicks_per_accent(Beat); bt != 0) Bt = bt;
  Btc = 1;
  if (!Ring) Ring = std::make_unique<RingEntry[]>(kRingEntries);
  Midi_buff_top = Ring.get();
  Midi_buff = Ring_read = 0;
  Midi_buff_top[0].key = kRingEnd;
  Ring_lost = 0;
  PRISCALL = timer_priscall(Division);
  TIM = PRISCALL;
  CNT = 0;
  Ticks_run = 0;
  Tick_time = platform::machine().now_us();
  reset_midi_queue();
  if (SYNC == 1) midi_out(midi_byte::kStart);
  auto& timer = platform::machine().timer();
  timer.set_masked(true);
  timer.set_handler(realtime_int);
  set_interbul(Tempo);
  timer.set_masked(false);
}

void end_realtime() {
  if (SYNC == 1) midi_out(midi_byte::kStop);
  auto& timer = platform::machine().timer();
  timer.set_masked(true);
  timer.set_handler(nullptr);
  platform::IrqGuard g;
  sound_on(kClickNote, 0, Ch);
  Midi_buff_top = nullptr;
}

void reset_recording() {
  platform::IrqGuard g;
  REALTIMEF = -2;
  Metro = 1;
  CNT = 0;
  Bt = 4;
  Btc = 1;
  Midi_buff_top = nullptr;
  Midi_buff = Ring_read = 0;
  Ring_lost = 0;
}

}  // namespace stepstaff
