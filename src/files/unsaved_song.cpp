#include "files/unsaved_song.h"

#include <cstring>

#include "midi/playback.h"
#include "song/block_diff.h"
#include "song/track.h"

namespace stepstaff {

namespace {

SongSnapshot Saved;
bool Saved_known = false;
bool Forced_changed = false;

bool same_settings(const SongSettings& was) {
  SongSettings now = Song_settings;
  for (int c = 0; c < 16; ++c) now.pgm_no[c] = was.pgm_no[c];
  if (!Tempo_keyed.load()) now.tempo = was.tempo;
  return now == was;
}

}  // namespace

bool song_matches(const SongSnapshot& s) {
  if (!CURD_TOP) return false;
  for (int t = 0; t < 16; ++t) {
    const std::vector<uint8_t>& was = s.track[t];
    if (was.size() != Data_width[t]) return false;
    // Playback counts repeats down in the records: no change a save needs.
    if (!same_records(was.data(), get_topcurd(t), static_cast<long>(was.size()))) return false;
  }
  return Setup_records == s.setup && same_settings(s.settings);
}

void mark_song_saved() {
  Saved = SongSnapshot::capture();
  Saved_known = CURD_TOP != nullptr;
  Forced_changed = false;
}

void mark_song_unsaved() {
  mark_song_saved();
  Forced_changed = true;
}

bool song_changed() {
  if (!Saved_known || !CURD_TOP) return false;
  return Forced_changed || !song_matches(Saved);
}

void reset_unsaved_song() {
  Saved = SongSnapshot{};
  Saved_known = false;
  Forced_changed = false;
}

}  // namespace stepstaff
