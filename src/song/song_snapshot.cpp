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

SongCursor SongCursor::now() {
  SongCursor c;
  if (CURD_TOP) {
    c.curd = offset_of(Curd);
    c.s_marker = offset_of(S_marker);
    c.e_marker = offset_of(E_marker);
  }
  c.ch = Ch;
  c.tonty = Tonty;
  if (Page_to_snapshot) Page_to_snapshot(c);
  return c;
}

void SongCursor::put() const {
  long song_bytes = used_bytes() - 1;  // the 0xFE byte is no place for a pointer
  Ch = ch >= 0 && ch <= 15 ? ch : 0;
  Curd = pointer_to(curd, song_bytes);
  Tonty = tonty;
  Cp = CurdPos{Curd, Tonty};
  S_marker = pointer_to(s_marker, song_bytes);
  E_marker = pointer_to(e_marker, song_bytes);
  if (Page_from_snapshot) Page_from_snapshot(*this);
}

SongSnapshot SongSnapshot::capture() {
  SongSnapshot s;
  if (CURD_TOP) {
    for (int t = 0; t < 16; ++t) {
      const uint8_t* top = get_topcurd(t);
      s.track[t].assign(top, top + Data_width[t]);
    }
  }
  s.setup = Setup_records;
  s.settings = Song_settings;
  s.cursor = SongCursor::now();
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
  Setup_records = setup;
  Song_settings = settings;
  cursor.put();
}

}  // namespace stepstaff
