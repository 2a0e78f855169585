// Real-time recording's shared state: the switch the main loop reads, the
// tick count, the metronome and the ring of time-stamped note events that
// the recording tick fills and the record loop reads.
#pragma once
#include <atomic>
#include <cstdint>

namespace stepstaff {

// Whether a real-time recording runs: 1 while the record command records,
// -2 otherwise. The staff leaves out the end mark while it is 1.
extern int REALTIMEF;
extern int Metro;  // 1: the metronome clicks while recording

// The tick count wraps here: a multiple of 1536, so the beat phase survives
// the wrap for every Division from 24 to 384. Differences are taken modulo it.
constexpr uint16_t kCntWrap = 59904;
// Ticks from a to b, modulo the wrap.
constexpr uint16_t cnt_diff(uint16_t b, uint16_t a) {
  return static_cast<uint16_t>((b + kCntWrap - a) % kCntWrap);
}

// The recording tick's counters, under the interrupt lock.
extern uint16_t CNT;
extern int Bt;   // clicks per accent
extern int Btc;  // clicks left to the next accent

// One received note event: KEYBOAD's value (note | velocity << 8, velocity
// 0 a note-off) and the tick it arrived in.
struct RingEntry {
  uint16_t key = 0;
  uint16_t cnt = 0;
};
// Far more entries than a player can get ahead of the loop by; if it ever
// happens the events that do not fit are dropped and counted.
constexpr int kRingEntries = 32768;
constexpr uint16_t kRingEnd = 0xFFFF;   // stands at the write position
constexpr uint16_t kRingUsed = 0x00FF;  // a note-off that already ended a gate

// The ring (null while no recording runs) and its positions, all under the
// interrupt lock: the tick writes entries at Midi_buff and never at or past
// Ring_read, the oldest entry the loop still needs.
extern RingEntry* Midi_buff_top;
extern int Midi_buff;
extern int Ring_read;
// Events dropped because the ring was full, in this recording.
extern std::atomic<uint32_t> Ring_lost;

// Clicks per accent for a bar length in sixths of a quarter (0 = keep Bt).
int clicks_per_accent(int beat);
int inc_ptr(int ptr);
// Sets up and starts the recording clock on the interval timer.
void realtime_start();
// The timer handler while recording.
void realtime_int();
// Stops the clock, ends the click and releases the ring.
void end_realtime();
// The start-up state (tests).
void reset_recording();

}  // namespace stepstaff
