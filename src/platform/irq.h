// The interrupt lock: handlers (timer tick, MIDI receive, mouse callback) run
// holding it, and code that "disables interrupts" takes it, so a handler never
// sees a half-made change. Recursive, so a guarded routine may call another.
//
// What the handlers share with the main loop, and how:
// - Under the lock (a handler reads or writes it; the loop takes the lock to
//   change it, and may read it unlocked only where it is the only writer):
//   the song block and Data_width; the song settings the tick reads
//   (Division, TCH); the play state other than the pointers (Play[].st,
//   note, gt, repeat, tonty); the tick's counters PRISCALL, TIM, TCK,
//   CLOCK_COUNT and the timer period; the MIDI transmit queue; the mouse
//   event queue.
// - Atomic (read or written on either side without the lock): AUTOPLAYF,
//   Tempo, Tempo_keyed, Mid_song_tempo, SYNC, Pgm_no, Play[].pointer; the
//   MIDI receive ring (MIDI_BUFF,
//   MIDI_BUFF_WP, MIDI_BUFF_RP, MIDI_RUNNING), EDITF, MIDI_IF, MIDI_T and the
//   installed MIDI handlers (MIDI_VECTOR, Midi_clock_int).
// - Set at start-up before any handler is installed, then only read: INS,
//   Instrument and the port table.
#pragma once
#include <pthread.h>

namespace stepstaff::platform {

// A recursive mutex that lends its holder the priority of a real-time
// thread waiting for it: the timer thread would otherwise wait for as long
// as the main loop, holding the lock, is kept off the processor by a busy
// machine.
class IrqMutex {
 public:
  IrqMutex();
  ~IrqMutex();
  IrqMutex(const IrqMutex&) = delete;
  IrqMutex& operator=(const IrqMutex&) = delete;
  void lock() { pthread_mutex_lock(&m_); }
  void unlock() { pthread_mutex_unlock(&m_); }
  bool try_lock() { return pthread_mutex_trylock(&m_) == 0; }

 private:
  pthread_mutex_t m_;
};

IrqMutex& irq_mutex();

class IrqGuard {
 public:
  IrqGuard() { irq_mutex().lock(); }
  ~IrqGuard() { irq_mutex().unlock(); }
  IrqGuard(const IrqGuard&) = delete;
  IrqGuard& operator=(const IrqGuard&) = delete;
};

}  // namespace stepstaff::platform
