// A song block for each test on a fresh simulated machine, records and files
// built inline, and ways to fill tracks and look at them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "files/smf_writer.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/song_snapshot.h"
#include "song/track.h"
#include "support/hex.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {

using Bytes = std::vector<uint8_t>;

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline Bytes vlq(uint32_t v) {
  Bytes b;
  set_deltime(b, v);
  return b;
}

inline Bytes note(uint8_t n, uint8_t level, uint16_t gt, uint32_t st) {
  ONP o;
  o.note = n;
  o.level = level;
  o.gt = gt;
  o.st = static_cast<int32_t>(st);
  uint8_t buf[8];
  int len = encode_onp(o, buf);
  return Bytes(buf, buf + len);
}
inline Bytes rest(uint32_t st) { return note(0x80, 0, 0, st); }
inline Bytes ctrl(uint8_t status, uint8_t a, uint8_t b, uint32_t st) { return note(status, a, b, st); }
inline Bytes meta(uint8_t type, const Bytes& data, uint32_t st = 0) {
  Bytes out(data.size() + 16);
  int n = encode_meta(type, data.data(), static_cast<int>(data.size()), st, out.data());
  out.resize(n < 0 ? 0 : n);
  return out;
}
inline Bytes excl(const Bytes& data, uint32_t st = 0) {
  Bytes out(data.size() + 16);
  int n = encode_exclusive(0xF0, data.data(), static_cast<int>(data.size()), st, out.data());
  out.resize(n < 0 ? 0 : n);
  return out;
}

// A fresh simulated machine, song block and settings for every test.
class SongTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    reset(kBlock);
    reset_song_info();
  }
  void TearDown() override {
    reset_pointer_fixers();
    No_room_report = nullptr;
    SimFixture::TearDown();
  }
  static constexpr long kBlock = 262144;

  // A new empty block of size bytes, no pointer fixers, no "no room" report.
  static void reset(long size) {
    ASSERT_TRUE(init_song_block(size));
    reset_pointer_fixers();
    No_room_report = nullptr;
  }

  // Appends the bytes at the end of track ch.
  static void append(int ch, const Bytes& bytes) {
    ASSERT_TRUE(insert_bytes(track_fd(ch), bytes.data(), static_cast<long>(bytes.size())));
  }
  // Replaces the records of track t.
  static void set_track(int t, const Bytes& records) {
    del_records(t);
    append(t, records);
  }
  static void del_records(int t) {
    if (Data_width[t]) {
      data_move(get_topcurd(t), -static_cast<int>(Data_width[t]));
      Data_width[t] = 0;
    }
  }
  static uint8_t* track_fd(int ch) { return end_of_track(ch); }
  static Bytes track_bytes(int ch) { return Bytes(get_topcurd(ch), track_fd(ch)); }
  static Bytes whole_block() { return Bytes(CURD_TOP, CURD_TOP + Buffer_size); }
  // The whole song, its settings and the cursor, to show a song did not change.
  static SongSnapshot snapshot() { return SongSnapshot::capture(); }
};

// The data of track chunk k of a file (after its 8-byte head).
inline Bytes chunk(const Bytes& file, int k) {
  size_t at = 14;
  for (int i = 0;; ++i) {
    uint32_t len = (uint32_t{file.at(at + 4)} << 24) | (uint32_t{file.at(at + 5)} << 16) |
                   (uint32_t{file.at(at + 6)} << 8) | file.at(at + 7);
    if (i == k) return Bytes(file.begin() + at + 8, file.begin() + at + 8 + len);
    at += 8 + len;
  }
}

// A file of the given track chunks' data.
inline Bytes smf(std::initializer_list<Bytes> tracks, int division = 24, int format = 1) {
  Bytes f{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0,
          static_cast<uint8_t>(tracks.size()), static_cast<uint8_t>(division >> 8),
          static_cast<uint8_t>(division)};
  for (const Bytes& t : tracks) {
    uint32_t n = static_cast<uint32_t>(t.size());
    f.insert(f.end(), {'M', 'T', 'r', 'k', static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                       static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}


}  // namespace stepstaff::test

namespace stepstaff {

// Failed comparisons of snapshots show what differs in words, not in bytes.
inline void PrintTo(const SongSnapshot& s, std::ostream* os) {
  *os << "{" << s.size() << " bytes, widths";
  for (const auto& t : s.track) *os << " " << t.size();
  const SongSettings& v = s.settings;
  *os << "; division " << v.division << ", tempo " << v.tempo.load() << ", beat " << v.beat
      << ", rith " << v.rith << ", code " << v.code << ", name \"" << v.name << "\"; cursor ch "
      << s.cursor.ch << " at " << s.cursor.curd << " tick " << s.cursor.tonty << ", marks "
      << s.cursor.s_marker << "-" << s.cursor.e_marker << ", page " << s.cursor.top << "/"
      << s.cursor.disp_ch << "}";
}

}  // namespace stepstaff
