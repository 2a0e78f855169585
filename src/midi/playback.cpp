#include "midi/playback.h"

#include <algorithm>

#include "midi/clock_sync.h"
#include "midi/playback_deps.h"
#include "midi/qy10_program.h"
#include "midi/realtime_bytes.h"
#include "platform/irq.h"
#include "platform/machine.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

PlayTrack Play[16];
int PRISCALL = 4;
int TIM = 4;
int TCK = 1;
int CLOCK_COUNT = 1;
std::atomic<int> SYNC{-2};
int Autoinc = 1;
uint32_t Atempo = 0;
std::atomic<bool> Tempo_keyed{false};
void (*Play_key_shown)(int no, int status) = nullptr;
void (*Tempo_shown)(int onoff) = nullptr;
std::atomic<bool> Mid_song_tempo{false};

namespace {

void special_key(int no, int status) {
  if (Play_key_shown) Play_key_shown(no, status);
}

void tempo_report(int onoff) {
  if (Tempo_shown) Tempo_shown(onoff);
}

bool timer_owned = false;  // playback runs on the interval timer (modes 1-3)

// The timer takes whole clock counts, but a tempo's period is a fraction of
// one more often than not. The fraction is carried from period to period, so
// the song keeps its tempo exactly on average (no period is off by a count).
struct TimerPeriod {
  uint32_t count = 0;      // whole counts of the exact period
  uint64_t rem = 0;        // its fraction, in 1/den counts
  uint64_t den = 1;
  uint64_t acc = 0;        // fraction carried so far
  uint32_t programmed = 0;  // the count the timer has now
};
TimerPeriod Period;

void program_count(uint32_t c) {
  Period.programmed = c;
  platform::machine().timer().set_count(c);
}

void carry_fraction() {
  if (Period.rem == 0) return;
  Period.acc += Period.rem;
  uint32_t c = Period.count;
  if (Period.acc >= Period.den) {
    Period.acc -= Period.den;
    ++c;
  }
  if (c != Period.programmed) program_count(c);
}
int priscall_for(int division) { return division <= 24 ? 4 : division <= 48 ? 2 : 1; }

void clear_slots(PlayTrack& p) {
  for (int i = 0; i < 8; ++i) p.note[i] = 0, p.gt[i] = 0;
}

void queue_exclusive(const uint8_t* rec) {
  int n = byte_of(rec);
  const uint8_t* data = rec + 1 + ((rec[1] & 0x80) ? 2 : 1);
  MIDI_WRITE(0xF0);
  for (int i = 0; i < n; ++i) {
    MIDI_WRITE(data[i]);
    if (data[i] == 0xF7) break;
  }
}

void queue_channel_message(int ch, const uint8_t* rec) {
  uint8_t b = rec[0];
  int channel = out_channel(ch);
  if (channel < 0) return;  // a muted track sends no channel messages
  uint8_t status = static_cast<uint8_t>(b + channel);
  if (b >= 0xC0 && b <= 0xCF) {
    uint8_t program = Instrument == 1 ? Qy10_program[rec[1] & 0x7F] : rec[1];
    Pgm_no[ch] = program;
    MIDI_WRITE(status);
    MIDI_WRITE(program);
  } else if (b >= 0xD0 && b <= 0xDF) {
    MIDI_WRITE(status);
    MIDI_WRITE(rec[1]);
  } else {
    MIDI_WRITE(status);
    MIDI_WRITE(rec[1]);
    MIDI_WRITE(rec[2]);
  }
}

void sound_note(int ch, PlayTrack& p, const uint8_t* rec) {
  int slot = get_area(ch);
  if (slot < 0) return;  // eight notes already sound on this track
  if (p.note[slot] != rec[0]) SOUND_WRITE(rec[0], rec[1], ch);
  p.note[slot] = rec[0];
  p.gt[slot] = static_cast<uint16_t>(gt_of(rec));
}

// A track that has played its last record lets its counted gates end now
// instead of leaving them sounding until playback stops.
void end_track(PlayTrack& p, int ch) {
  for (int i = 0; i < 8; ++i)
    if (p.gt[i] != 0) release_slot(p, ch, i);
  p.pointer = nullptr;
}

// Edits move records while playback runs; the play pointers move with them.
void follow_edits(uint8_t* pos, long delta) {
  for (auto& p : Play) {
    if (uint8_t* q = p.pointer) {
      follow_move(q, pos, delta);
      p.pointer = q;
    }
    if (p.repeat) follow_move(p.repeat, pos, delta);
  }
}

}  // namespace

void release_slot(PlayTrack& p, int ch, int slot) {
  SOUND_WRITE(p.note[slot], 0, ch);
  p.note[slot] = 0;
  p.gt[slot] = 0;
}

void carry_timer_fraction() { carry_fraction(); }
int timer_priscall(int division) { return priscall_for(division); }

uint32_t timer_count(uint32_t tempo, int division, int priscall) {
  uint64_t den = static_cast<uint64_t>(division > 0 ? division : 1) * (priscall > 0 ? priscall : 1) * 625;
  uint64_t count = static_cast<uint64_t>(tempo) * 1536 / den;
  if (count == 0) count = 1;
  if (count > UINT32_MAX) count = UINT32_MAX;
  return static_cast<uint32_t>(count);
}

void set_interbul(uint32_t t) {
  if (t == 0) return;  // no rate is fast enough; the timer keeps its own
  platform::IrqGuard g;  // the tick carries the period's fraction
  uint32_t count = timer_count(t, Division, PRISCALL);
  uint64_t den = static_cast<uint64_t>(Division > 0 ? Division : 1) * (PRISCALL > 0 ? PRISCALL : 1) * 625;
  uint64_t num = static_cast<uint64_t>(t) * 1536;
  bool exact_fit = num / den == count;  // not raised to 1 nor cut at 32 bits
  Period = TimerPeriod{count, exact_fit ? num % den : 0, den, 0, 0};
  program_count(count);
}

int get_area(int ch) {
  PlayTrack& p = Play[ch];
  uint8_t* ptr = p.pointer;
  for (int i = 0; i < 8; ++i)
    if (p.note[i] == ptr[0]) return i;
  for (int i = 7; i >= 0; --i)
    if (p.gt[i] == 0) return i;
  return -1;
}

void SOUND_IN(int ch) {
  PlayTrack& p = Play[ch];
  uint8_t* ptr = p.pointer;
  if (!ptr) return;
  if (*ptr == kEndOfTrack || *ptr == kEndOfSong) {  // never walk past the end
    end_track(p, ch);
    return;
  }
  long wait = 0;
  for (;;) {
    long s = st_of(ptr);
    uint8_t b = ptr[0];
    bool jumped = false;
    if (b < 0x80) {
      p.pointer = ptr;  // get_area looks at the record being played
      sound_note(ch, p, ptr);
    } else if (b >= 0x81 && b <= 0xEF) {
      queue_channel_message(ch, ptr);
    } else if (b == 0xF0) {
      queue_exclusive(ptr);
    } else if (b == 0xF4) {
      if (ptr[2] > 0) {
        --ptr[2];
        ptr = p.repeat;
        jumped = true;
      }
    } else if (b == 0xF5) {
      p.repeat = inc_curd(ptr);
    } else if (b == 0xFF && ptr[1] == 0x51) {
      uint32_t t = (static_cast<uint32_t>(ptr[3]) << 16) | (ptr[4] << 8) | ptr[5];
      if (t > 0) {  // a tempo of 0 would send the rest of the song at once
        Tempo = t;
        // Slave playback keeps the master's time: the timer is not its own.
        if (timer_owned) set_interbul(t);
        Tempo_keyed = false;
        Mid_song_tempo = p.tonty != 0;
      }
    }
    if (!jumped) {
      ptr = inc_curd(ptr);
      if (*ptr == kEndOfTrack || *ptr == kEndOfSong) {
        wait = static_cast<long>(Division) * 10;
        break;
      }
    }
    if (s != 0) {
      wait = s;
      break;
    }
  }
  p.pointer = ptr;
  p.st = static_cast<int32_t>(wait);
  p.tonty += static_cast<uint32_t>(wait);
}

void play_tick() {
  for (int ch = 0; ch < 16; ++ch) {
    PlayTrack& p = Play[ch];
    if (!p.pointer) continue;
    for (int i = 0; i < 8; ++i)
      if (p.gt[i] != 0 && --p.gt[i] == 0) release_slot(p, ch, i);
    if (--p.st == 0) SOUND_IN(ch);
  }
}

void TIMER_INT() {
  platform::IrqGuard g;
  carry_fraction();
  if (--TIM == 0) {
    TIM = PRISCALL;
    if (SYNC == 1 && --CLOCK_COUNT == 0) {
      CLOCK_COUNT = TCK;
      MIDI_WRITE(midi_byte::kTimingClock);
    }
    play_tick();
  }
  midi_flush();
}

uint64_t ticks_until_action() {
  platform::IrqGuard g;
  uint64_t due = UINT64_MAX;
  for (const PlayTrack& p : Play) {
    if (!p.pointer) continue;
    if (p.st > 0) due = std::min<uint64_t>(due, static_cast<uint64_t>(p.st));
    for (uint16_t gt : p.gt)
      if (gt != 0) due = std::min<uint64_t>(due, gt);
  }
  return due;
}

uint64_t quiet_periods() {
  // Longer stretches gain nothing and would make a stop catch up longer.
  constexpr uint64_t kMaxQuiet = 4096;
  platform::IrqGuard g;
  // A carried fraction reprograms the count from period to period.
  if (Period.rem != 0 || midi_queued() != 0 || TIM < 1 || PRISCALL < 1) return 0;
  uint64_t due = ticks_until_action();  // ticks from now to the first that acts
  if (SYNC == 1 && CLOCK_COUNT > 0) due = std::min(due, static_cast<uint64_t>(CLOCK_COUNT));
  if (due == UINT64_MAX) return kMaxQuiet;
  // The next tick is TIM interrupts away, later ones PRISCALL apart.
  const uint64_t acting = static_cast<uint64_t>(TIM) + (due - 1) * static_cast<uint64_t>(PRISCALL);
  return std::min(acting - 1, kMaxQuiet);
}

void init_repeat() {
  for (int ch = 0; ch < 16; ++ch)
    for (uint8_t* r = get_topcurd(ch); *r != kEndOfTrack; r = inc_curd(r))
      if (*r == 0xF4) r[2] = r[1];
}

void all_off() {
  for (int ch = 0; ch < 16; ++ch)
    for (int i = 0; i < 8; ++i)
      if (Play[ch].note[i] != 0) sound_on(Play[ch].note[i], 0, ch);
  for (int n = 0; n < 16; ++n) {
    midi_out(static_cast<uint8_t>(0xB0 + n));
    midi_out(123);
    midi_out(0);
  }
}

void play(int mode) {
  remove_pointer_fixer(follow_edits);
  add_pointer_fixer(follow_edits);
  {
    platform::IrqGuard g;
    TCK = Division / 24;
    PRISCALL = priscall_for(Division);
    TIM = PRISCALL;
  }
  DISABLE_MIDI_INT();
  reset_midi_queue();
  if (mode < 4 && SYNC == 1) {
    if (mode == 1) midi_out(midi_byte::kStart);
    if (mode == 3) midi_out(midi_byte::kContinue);
  }
  if (mode == 1 || mode == 2 || mode == 4) {
    platform::IrqGuard g;
    Mid_song_tempo = false;
    init_repeat();
    for (int ch = 0; ch < 16; ++ch) {
      PlayTrack& p = Play[ch];
      clear_slots(p);
      p.repeat = get_topcurd(ch);
      p.tonty = 0;
      SOUND_IN(ch);
    }
  }
  // The timer is masked while its handler changes; the period is set under
  // the interrupt lock (set_interbul), as the tick reads it.
  if (mode <= 3) {
    auto& timer = platform::machine().timer();
    timer.set_masked(true);
    timer.set_handler(TIMER_INT);
    timer.set_quiet_probe(quiet_periods);
    set_interbul(Tempo);
    timer.set_masked(false);
    timer_owned = true;
  } else {
    start_following();
    Midi_clock_int = MIDI_CLOCK_INT;  // incoming clock paces playback
    SET_MIDI_CLOCK_INT();
  }
  // What starts at tick 0 goes out now rather than a timer period later.
  midi_flush();
}

void end_play() {
  stop_following();
  if (timer_owned) {
    auto& timer = platform::machine().timer();
    timer.set_masked(true);
    timer.set_quiet_probe(nullptr);
    timer.set_handler(nullptr);
    timer_owned = false;
  }
  if (SYNC == 1) midi_out(midi_byte::kStop);
  ENABLE_MIDI_INT();
  platform::IrqGuard g;
  all_off();
  // Notes cut by the stop are over; a continue strikes its records afresh.
  for (auto& p : Play) clear_slots(p);
}

void auto_play(int mode) {
  if (AUTOPLAYF != 0) {
    end_play();
    for (int k = 6; k <= 8; ++k) special_key(k, -2);
    AUTOPLAYF = 0;
    tempo_report(-2);
    platform::machine().delay_ms(500);
    SET_MIDI_INT();
    return;
  }
  if (mode < 1 || mode > 5) return;
  if (mode == 1 || mode == 4) {
    for (int i = 0; i < 16; ++i) {
      midi_out(static_cast<uint8_t>(0xC0 + i));
      midi_out(static_cast<uint8_t>(Pgm_no[i]));
    }
    special_key(6, 1);
    for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  } else if (mode == 2) {
    special_key(8, 1);
    for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = ch == Ch ? Curd : nullptr;
  } else {
    special_key(7, 1);
  }
  play(mode);
  Atempo = Tempo;
  AUTOPLAYF = mode;
  tempo_report(1);
  platform::machine().delay_ms(160);
}

void tempo(int updown) {
  if (AUTOPLAYF == 4 || AUTOPLAYF == 5) return;
  uint32_t t = Tempo;
  t = updown == 0 ? t - t / 100 : std::min(t + t / 100, kMaxTempo);
  if (t == 0) t = 1;
  Tempo = t;
  if (!Mid_song_tempo) Tempo_keyed = true;
  set_interbul(t);
  tempo_report(1);
}

void stop_playback() {
  if (AUTOPLAYF != 0) auto_play(0);
}

uint8_t* play_position(int ch) { return Play[ch].pointer; }

void forget_play_state() {
  platform::IrqGuard g;
  for (auto& p : Play) {
    p.pointer = nullptr;
    p.st = 0;
    clear_slots(p);
    p.repeat = nullptr;
    p.tonty = 0;
  }
  Tempo_keyed = false;
  Mid_song_tempo = false;
}

void reset_playback() {
  platform::IrqGuard g;
  forget_play_state();
  PRISCALL = TIM = 4;
  TCK = 1;
  CLOCK_COUNT = 1;
  SYNC = -2;
  Atempo = 0;
  timer_owned = false;
  Period = TimerPeriod{};
  AUTOPLAYF = 0;
}

}  // namespace stepstaff
