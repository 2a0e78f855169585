#include "song/song_snapshot.h"

#include <cstring>

#include "platform/irq.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

void (*Page_to_snapshot)(SongCursor& cursor) = nullptr;
void (*Page_from_snapshot)(const SongCursor& cursor) = nullptr;

namespace {

long offset_of(const uint8_t* p) { return p ? static_cast<long>(p - CURD_TOP) : 0; }

// An offset that does not lead to a byte of the song (a cursor from another
// song, say) puts that pointer at the start.
uint8_t* pointer_to(long offset, long song_bytes) {
  return offset >= 0 && offset < song_bytes ? CURD_TOP + offset : CURD_TOP;
}

}  // namespace

SongSnapshot SongSnapshot::capture() {
  SongSnapshot s;
  if (CURD_TOP) {
    for (int t = 0; t < 16; ++t) {
      const uint8_t* top = get_topcurd(t);
      s.track[t].assign(top, top + Data_width[t]);
    }
    s.cursor.curd = offset_of(Curd);
    s.cursor.s_marker = offset_of(S_marker);
    s.cursor.e_marker = offset_of(E_marker);
  }
  s.setup = Setup_records;
  s.settings = Song_settings;
  s.cursor.ch = Ch;
  s.cursor.tonty = Tonty;
  if (Page_to_snapshot) Page_to_snapshot(s.cursor);
  return s;
}

SongSnapshot SongSnapshot::blank() {
  SongSnapshot s;
  s.settings = Song_settings;
  std::memset(s.settings.name, 0, sizeof s.settings.name);
  std::memset(s.settings.track_text, 0, sizeof s.settings.track_text);
  return s;
}

long SongSnapshot::size() const {
  long n = 17;
  for (const auto& t : track) n += static_cast<long>(t.size());
  return n;
}

bool SongSnapshot::fits() const {
  for (const auto& t : track)
    if (static_cast<long>(t.size()) + 1 > kMaxTrackBytes) return false;
  return size() <= (CURD_TOP ? Buffer_size : kDefaultSongBlock);
}

bool SongSnapshot::restore() const {
  if (!fits()) return false;
  if (!CURD_TOP && !init_song_block(kDefaultSongBlock)) return false;
  {
    platform::IrqGuard lock;
    put_into_block();
  }
  if (Page_from_snapshot) Page_from_snapshot(cursor);
  return true;
}

void SongSnapshot::put_into_block() const {
  uint8_t* p = CURD_TOP;
  for (int t = 0; t < 16; ++t) {
    if (!track[t].empty()) std::memcpy(p, track[t].data(), track[t].size());
    p += track[t].size();
    *p++ = kEndOfTrack;
    Data_width[t] = static_cast<uint16_t>(track[t].size());
  }
  *p = kEndOfSong;
  long song_bytes = size() - 1;  // the 0xFE byte is no place for a pointer
  Setup_records = setup;
  Song_settings = settings;
  Ch = cursor.ch >= 0 && cursor.ch <= 15 ? cursor.ch : 0;
  Curd = pointer_to(cursor.curd, song_bytes);
  Tonty = cursor.tonty;
  Cp = CurdPos{Curd, Tonty};
  S_marker = pointer_to(cursor.s_marker, song_bytes);
  E_marker = pointer_to(cursor.e_marker, song_bytes);
}

}  // namespace stepstaff
