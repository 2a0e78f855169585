// Playback on the interval timer: the per-track play state, the tick, the
// play commands and the tempo keys.
#pragma once
#include <atomic>
#include <cstdint>

namespace stepstaff {

// How the play commands show themselves: a play mode's function-key box lit
// (1) or put out (-2), and the tempo read-out on (1) or off (-2). The editor
// sets them; unset, nothing is shown.
extern void (*Play_key_shown)(int no, int status);
extern void (*Tempo_shown)(int onoff);

struct PlayTrack {
  // Next record to interpret; null when the track is not playing. The main
  // loop reads it while the tick writes it.
  std::atomic<uint8_t*> pointer{nullptr};
  int32_t st = 0;        // ticks left until pointer is interpreted
  uint8_t note[8]{};     // note sounding in each voice slot
  uint16_t gt[8]{};      // ticks left of each slot's gate; 0 = free
  uint8_t* repeat = nullptr;  // where a repeat end jumps back to
  uint32_t tonty = 0;    // steps consumed since start
};
extern PlayTrack Play[16];

// The tick's counters: read and written only under the interrupt lock.
extern int PRISCALL;     // timer interrupts per tick
extern int TIM;          // interrupts left until the next tick
extern int TCK;          // ticks per MIDI timing clock
extern int CLOCK_COUNT;  // ticks left until the next timing clock
// 1: send MIDI clock, Start, Continue, Stop. The settings change it while
// the tick reads it.
extern std::atomic<int> SYNC;
// 1: the cursor follows playback and recording (auto trace).
extern int Autoinc;
extern uint32_t Atempo;  // the tempo last shown
// The tempo keys changed the song's own tempo since it was loaded, saved or
// last set by its opening tempo record: a save writes that tempo.
extern std::atomic<bool> Tempo_keyed;
// The tempo now comes from a tempo record after the song's start (played
// since the last fresh start, or the last one of a loaded file): the tempo
// keys then change that passage, not the song's own tempo.
// Both are written by the tick and read by the loop.
extern std::atomic<bool> Mid_song_tempo;
// The slowest tempo: the largest a tempo record holds (about 3.6 beats a
// minute).
constexpr uint32_t kMaxTempo = 0xFFFFFF;

void auto_play(int mode);
void tempo(int updown);
void play(int mode);
void end_play();
void SOUND_IN(int ch);
// A note ends its slot's gate: off now on track ch, slot free.
void release_slot(PlayTrack& p, int ch, int slot);
int get_area(int ch);
void init_repeat();
void all_off();
// Programs the timer for tempo; takes the interrupt lock, as the tempo keys
// call it while the tick runs.
void set_interbul(uint32_t tempo);
void TIMER_INT();
// One tick of every playing track: gates run down, due records play.
void play_tick();
// Ticks from now to the first play_tick that sends, starts or ends
// anything (1: the next one); UINT64_MAX when none will.
uint64_t ticks_until_action();
// Timer periods after this one that will only count down (no tick that
// sends, starts or ends anything, and no change of the count); 0 when
// unsure.
uint64_t quiet_periods();
// Whatever handler owns the timer calls this once a period: the period's
// fraction of a clock count is carried, so the tempo keeps exact on average.
void carry_timer_fraction();
// Timer interrupts per tick for a Division: 4 up to 24, 2 up to 48, else 1.
int timer_priscall(int division);
// The count programmed for a tempo: tempo x 2.4576 / (Division x PRISCALL),
// in full (the timer takes 32 bits).
uint32_t timer_count(uint32_t tempo, int division, int priscall);
// Stops playback if it runs, as a play key does: before the song is replaced,
// since the play pointers would point into records that are gone.
void stop_playback();
// The record the current track's playback will interpret next, or null.
uint8_t* play_position(int ch);
// A new song: no track has a play position (f7 plays nothing until a fresh
// start), no note is held, the tempo keys have changed nothing.
void forget_play_state();
void reset_playback();  // the start-up state (tests)

}  // namespace stepstaff
