// Song-wide settings that many parts read: time base, meter, key, tempo,
// channel mapping and names. Loading a file sets them; the settings menu and
// the track dialogs change them.
#pragma once
#include <atomic>
#include <cstdint>

namespace stepstaff {

constexpr int kNameSize = 100;
constexpr int kTrackTextSize = 23;

// An atomic value that copies as one load and one store, so that settings the
// playback tick reads can still be captured and restored as one value.
template <class T>
struct CopyableAtomic : std::atomic<T> {
  constexpr CopyableAtomic() noexcept : std::atomic<T>(T{}) {}
  constexpr explicit CopyableAtomic(T v) noexcept : std::atomic<T>(v) {}
  CopyableAtomic(const CopyableAtomic& o) noexcept : std::atomic<T>(o.load()) {}
  CopyableAtomic& operator=(const CopyableAtomic& o) noexcept {
    this->store(o.load());
    return *this;
  }
  using std::atomic<T>::operator=;
  friend bool operator==(const CopyableAtomic& a, const CopyableAtomic& b) noexcept {
    return a.load() == b.load();
  }
};

// Every setting that belongs to the song, with its start-up value. The
// globals below are its members under their own names, so a whole song's
// settings are copied, compared and reset as one value.
struct SongSettings {
  int division = 24;  // ticks per quarter note
  int beat = 24;      // bar length in sixths of a quarter note (4/4)
  int rith = 4;       // time signature kind 1-7 (1/4 .. 4/4, 3/8, 6/8, 12/8)
  int code = 1;       // key signature 1-11 (1: none)
  CopyableAtomic<uint32_t> tempo{700000};  // microseconds per quarter note
  int tch[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  CopyableAtomic<int> pgm_no[16] = {};  // program of each channel; the tick sets it too
  char name[kNameSize] = {};
  char track_text[16][kTrackTextSize] = {};

  bool operator==(const SongSettings&) const = default;
};

// The song's settings as they stand.
extern SongSettings Song_settings;

extern int& Division;       // ticks per quarter note, 24 at start
extern int& Beat;           // bar length in sixths of a quarter note, 24 (4/4)
extern int& Rith;           // time signature kind 1-7 (1/4 .. 4/4, 3/8, 6/8, 12/8), 4
extern int& Code;           // key signature 1-11, 1 (none)
extern std::atomic<uint32_t>& Tempo;  // microseconds per quarter note, 700000
extern int (&TCH)[16];      // channel slot of each track, 255 = muted
extern CopyableAtomic<int> (&Pgm_no)[16];  // program of each channel; the tick sets it
extern char (&Name)[kNameSize];
extern char (&Track_text)[16][kTrackTextSize];

// The set-up of the machine's channels, not of the song.
extern int INS[16];        // MIDI channel of each channel slot
extern int Instrument;     // 1: map programs through the QY10 table

void reset_song_info();  // the start-up values

}  // namespace stepstaff
