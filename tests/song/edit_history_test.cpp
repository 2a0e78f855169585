// The edit history on the song store alone: the stretch of whole records a
// change is kept as, steps taken back and done again byte for byte with the
// settings, what makes no step, pointers into the block across an undo, and
// the bound.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "song/block_diff.h"
#include "song/edit_history.h"
#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

// A used block of 16 tracks with their widths.
struct Block {
  Bytes bytes;
  uint16_t widths[16] = {};
  explicit Block(const std::vector<Bytes>& tracks) {
    for (int t = 0; t < 16; ++t) {
      const Bytes empty;
      const Bytes& r = t < static_cast<int>(tracks.size()) ? tracks[t] : empty;
      bytes.insert(bytes.end(), r.begin(), r.end());
      bytes.push_back(kEndOfTrack);
      widths[t] = static_cast<uint16_t>(r.size());
    }
    bytes.push_back(kEndOfSong);
  }
  BlockView view() { return BlockView{bytes.data(), static_cast<long>(bytes.size()), widths}; }
};

bool record_start(const Block& b, long off) {
  long top = 0;
  for (int k = 0; k < 16; ++k) {
    const long end = top + b.widths[k];
    for (long q = top; q <= end; q += q == end ? 1 : size_of(b.bytes.data() + q))
      if (q == off) return true;
    top = end + 1;
  }
  return off == top || off == static_cast<long>(b.bytes.size());
}

struct DiffCase {
  const char* name;
  std::vector<Bytes> was, now;
  long pos, was_end, now_end;  // -1: no change
};

const Bytes kA = note(60, 100, 16, 24), kB = note(62, 100, 16, 24), kC = note(64, 90, 8, 12);
const Bytes kRepeat = {0xF4, 2, 2, 0};

std::vector<DiffCase> diff_cases() {
  const long a = static_cast<long>(kA.size());
  return {
      {"the same records", {kA, cat({kB, kC})}, {kA, cat({kB, kC})}, -1, -1, -1},
      {"a note put in", {kA, cat({kB, kC})}, {kA, cat({kB, kA, kC})}, a + 1 + 4, a + 1 + 4, a + 1 + 8},
      {"a note taken out", {kA, cat({kB, kC})}, {kA, kC}, a + 1, a + 1 + 4, a + 1},
      // One gate byte: the stretch is the whole record, not the byte.
      {"a gate changed", {cat({kA, kB})}, {cat({kA, note(62, 100, 17, 24)})}, 4, 8, 8},
      // The longer gate's last bytes equal the old record's tail: the ends
      // still fall on record starts in both blocks.
      {"a gate grown to two bytes", {cat({kA, kB})}, {cat({note(60, 100, 144, 24), kB})}, 0, 4, 5},
      {"the first record of the song", {kA}, {kB}, 0, 4, 4},
      {"the last record of the song", {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, kA},
       {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, kB}, 15, 19, 19},
      {"across three tracks", {kA, kB, kC}, {kB, kB, kA}, 0, 3 * a + 2, 3 * a + 2},
      {"a track emptied", {kA, cat({kB, kC})}, {kA, {}}, a + 1, a + 1 + 8, a + 1},
      // Playback counts a repeat down in its third byte: that is no edit.
      {"only a repeat's count", {cat({kA, kRepeat})}, {cat({kA, Bytes{0xF4, 2, 1, 0}})}, -1, -1, -1},
      {"a repeat's count and a note", {cat({kA, kRepeat}), kB}, {cat({kA, Bytes{0xF4, 2, 0, 0}}), kC},
       9, 13, 13},
  };
}

TEST(BlockChange, IsOneStretchOfWholeRecordsThatMakesTheOtherBlock) {
  for (const DiffCase& c : diff_cases()) {
    SCOPED_TRACE(c.name);
    Block was(c.was), now(c.now);
    BlockChange change;
    const bool changed = block_change(was.view(), now.view(), change);
    if (c.pos < 0) {
      EXPECT_FALSE(changed);
      EXPECT_EQ(hex(was.bytes), hex(now.bytes)) << "the count is taken from the playing block";
      continue;
    }
    ASSERT_TRUE(changed);
    EXPECT_EQ(change.pos, c.pos);
    EXPECT_EQ(change.was_end, c.was_end);
    EXPECT_EQ(change.now_end, c.now_end);
    EXPECT_TRUE(record_start(was, change.pos) && record_start(was, change.was_end));
    EXPECT_TRUE(record_start(now, change.pos) && record_start(now, change.now_end));
    Bytes made(was.bytes.begin(), was.bytes.begin() + change.pos);
    made.insert(made.end(), now.bytes.begin() + change.pos, now.bytes.begin() + change.now_end);
    made.insert(made.end(), was.bytes.begin() + change.was_end, was.bytes.end());
    EXPECT_EQ(hex(made), hex(now.bytes));
  }
}

// Records of every layout, picked at random: their bytes often repeat the
// neighbours' (the same gate, step or data), which is where an equal tail
// could end inside a record.
Bytes random_record(std::mt19937& rng) {
  const uint8_t small = static_cast<uint8_t>(rng() % 4);
  switch (rng() % 7) {
    case 0: return note(static_cast<uint8_t>(60 + small), 100, static_cast<uint16_t>(16 + 128 * (rng() % 2)), 24);
    case 1: return note(60, 100, 16, small * 100);
    case 2: return rest(24 + small * 200);
    case 3: return ctrl(0xB0, 7, small, 0);
    case 4: return Bytes{0xF4, small, small, 0};
    case 5: return meta(0x01, Bytes(small + 1u, 0x18), small);
    default: return excl(Bytes(small + 2u, 0x10), 24);
  }
}

TEST(BlockChange, RandomEditsOfRandomTracksGiveRecordStartsThatRebuildTheBlock) {
  std::mt19937 rng(7);
  for (int run = 0; run < 2000; ++run) {
    std::vector<std::vector<Bytes>> tracks(3);
    for (auto& t : tracks)
      for (int i = 0, n = static_cast<int>(rng() % 6); i < n; ++i) t.push_back(random_record(rng));
    auto flat = [](const std::vector<std::vector<Bytes>>& ts) {
      std::vector<Bytes> out;
      for (const auto& t : ts) {
        Bytes b;
        for (const Bytes& r : t) b.insert(b.end(), r.begin(), r.end());
        out.push_back(b);
      }
      return out;
    };
    const std::vector<Bytes> was_tracks = flat(tracks);
    for (int e = 0, n = 1 + static_cast<int>(rng() % 3); e < n; ++e) {
      auto& t = tracks[rng() % 3];
      const size_t at = t.empty() ? 0 : rng() % (t.size() + 1);
      switch (rng() % 3) {
        case 0: t.insert(t.begin() + static_cast<long>(at), random_record(rng)); break;
        case 1: if (at < t.size()) t.erase(t.begin() + static_cast<long>(at)); break;
        default: if (at < t.size()) t[at] = random_record(rng); break;
      }
    }
    Block was(was_tracks), now(flat(tracks));
    const Bytes was_bytes = was.bytes;
    BlockChange change;
    if (!block_change(was.view(), now.view(), change)) {
      EXPECT_EQ(was.bytes, now.bytes) << "run " << run;
      continue;
    }
    SCOPED_TRACE("run " + std::to_string(run) + ": " + hex(was_bytes) + " -> " + hex(now.bytes));
    ASSERT_TRUE(record_start(was, change.pos) && record_start(was, change.was_end));
    ASSERT_TRUE(record_start(now, change.pos) && record_start(now, change.now_end));
    Bytes made(was.bytes.begin(), was.bytes.begin() + change.pos);
    made.insert(made.end(), now.bytes.begin() + change.pos, now.bytes.begin() + change.now_end);
    made.insert(made.end(), was.bytes.begin() + change.was_end, was.bytes.end());
    ASSERT_EQ(hex(made), hex(now.bytes));
  }
}

class HistoryTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    Edit_under_way = nullptr;
    Marks_to_history = nullptr;
    Marks_from_history = nullptr;
    append(0, cat({kA, kB}));
    append(2, kC);
    Curd = get_topcurd(0);
    history_clear();
  }
  void TearDown() override {
    history_clear();
    Edit_under_way = nullptr;
    SongTest::TearDown();
  }
  // One command: marked, run, settled.
  template <class F>
  static void command(const char* name, F edit) {
    history_mark(name);
    edit();
    history_settle();
  }
};

TEST_F(HistoryTest, StepsGoBackAndForthByteForByteWithSettingsAndCursor) {
  std::vector<SongSnapshot> songs{snapshot()};
  command("note entry", [] {
    ASSERT_TRUE(insert_bytes(get_topcurd(0) + 4, kC.data(), 4));
    Curd = get_topcurd(0) + 8;
    Tonty = 36;
  });
  songs.push_back(snapshot());
  command("rename", [] { std::strcpy(Name, "new name"); });
  songs.push_back(snapshot());
  command("level change", [] {
    const Bytes loud = note(62, 127, 16, 24);
    ASSERT_TRUE(rewrite_record(get_topcurd(0) + 8, loud.data(), 4));
  });
  songs.push_back(snapshot());
  command("track channel", [] {
    TCH[5] = 255;
    Setup_records = meta(0x51, {0x07, 0xA1, 0x20});
    del_curd(get_topcurd(2));
    Data_width[2] = 0;
    S_marker = get_topcurd(1);
  });
  songs.push_back(snapshot());
  ASSERT_EQ(history_undo_steps(), 4u);
  const char* names[] = {"note entry", "rename", "level change", "track channel"};
  for (int i = 3; i >= 0; --i) {
    EXPECT_STREQ(history_undo(), names[i]);
    EXPECT_EQ(snapshot(), songs[i]) << "after the undo of " << names[i];
  }
  EXPECT_EQ(history_undo(), nullptr);
  EXPECT_EQ(snapshot(), songs[0]);
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(history_redo(), names[i]);
    EXPECT_EQ(snapshot(), songs[i + 1]) << "after the redo of " << names[i];
  }
  EXPECT_EQ(history_redo(), nullptr);
}

TEST_F(HistoryTest, ANewEditAfterUndosDropsTheUndoneSteps) {
  command("a", [] { append(1, kA); });
  command("b", [] { append(1, kB); });
  ASSERT_STREQ(history_undo(), "b");
  EXPECT_EQ(history_redo_steps(), 1u);
  command("c", [] { append(3, kC); });
  EXPECT_EQ(history_redo_steps(), 0u);
  EXPECT_EQ(history_redo(), nullptr);
  EXPECT_STREQ(history_undo(), "c");
  EXPECT_STREQ(history_undo(), "a");
  EXPECT_EQ(Data_width[1], 0);
}

TEST_F(HistoryTest, WhatIsNoEditMakesNoStep) {
  command("cursor", [] {
    Curd = get_topcurd(0) + 4;
    Tonty = 24;
  });
  command("tempo keys", [] {
    Tempo = 400000;
    Pgm_no[3] = 12;
  });
  history_settle();
  EXPECT_EQ(history_undo_steps(), 0u);
  EXPECT_EQ(history_undo(), nullptr);
  // Undo leaves the tempo and programs that playback set as they are.
  command("a", [] { append(1, kA); });
  Tempo = 300000;
  ASSERT_NE(history_undo(), nullptr);
  EXPECT_EQ(Tempo.load(), 300000u);
  EXPECT_EQ(Pgm_no[3].load(), 12);
}

TEST_F(HistoryTest, ACommandUnderWayIsOneStepWhateverItsPasses) {
  static bool open = false;
  Edit_under_way = [] { return open; };
  const SongSnapshot before = snapshot();
  history_mark("note entry");  // the first key, before the chord opens
  open = true;
  for (int i = 0; i < 5; ++i) {
    append(4, kA);
    history_mark("length");  // a key allowed during the chord
    history_settle();
  }
  EXPECT_EQ(history_undo(), nullptr) << "no undo while the chord is open";
  open = false;
  history_settle();
  EXPECT_EQ(history_undo_steps(), 1u);
  EXPECT_STREQ(history_undo(), "note entry");
  EXPECT_EQ(snapshot(), before);
}

// Pointers other modules keep (play pointers) follow the undone stretch.
uint8_t* Before_it;
uint8_t* In_it;
uint8_t* After_it;
void fix_pointers(uint8_t* pos, long delta) {
  follow_move(Before_it, pos, delta);
  follow_move(In_it, pos, delta);
  follow_move(After_it, pos, delta);
}

TEST_F(HistoryTest, PointersIntoTheBlockStayOnRecords) {
  add_pointer_fixer(fix_pointers);
  command("chord", [] {
    const Bytes chord = cat({note(40, 100, 16, 0), note(43, 100, 16, 0)});
    ASSERT_TRUE(insert_bytes(get_topcurd(0) + 4, chord.data(), static_cast<long>(chord.size())));
  });
  Before_it = get_topcurd(0);
  In_it = get_topcurd(0) + 8;      // the chord's second note
  After_it = get_topcurd(0) + 12;  // the note after the chord
  ASSERT_NE(history_undo(), nullptr);
  EXPECT_EQ(Before_it, get_topcurd(0));
  EXPECT_EQ(In_it, get_topcurd(0) + 4) << "inside the stretch: on the record after it";
  EXPECT_EQ(After_it, get_topcurd(0) + 4);
  EXPECT_EQ(After_it[0], 62);
  ASSERT_NE(history_redo(), nullptr);
  EXPECT_EQ(After_it, get_topcurd(0) + 12);
  EXPECT_EQ(After_it[0], 62);
}

TEST_F(HistoryTest, ANewBlockHasNoSteps) {
  command("a", [] { append(1, kA); });
  reset(kBlock / 2);
  EXPECT_EQ(history_undo(), nullptr);
  EXPECT_EQ(history_undo_steps(), 0u);
}

TEST_F(HistoryTest, KeepsTheLastThousandSteps) {
  for (int i = 0; i < 1005; ++i) command("a", [] { append(1, kA); });
  EXPECT_EQ(history_undo_steps(), kHistorySteps);
  while (history_undo()) {
  }
  EXPECT_EQ(Data_width[1], 5 * 4) << "the five oldest steps were dropped";
}

TEST_F(HistoryTest, KeepsNoMoreThanItsBytes) {
  reset(kFullSongBlock);
  history_clear();
  // Each step rewrites a whole 60 KB track: about 120 KB a step.
  Bytes low, high;
  for (int i = 0; i < 15000; ++i) {
    low.insert(low.end(), kA.begin(), kA.end());
    high.insert(high.end(), kB.begin(), kB.end());
  }
  for (int i = 0; i < 600; ++i) command("track", [&] { set_track(i % 4, i % 8 < 4 ? low : high); });
  EXPECT_LE(history_bytes(), kHistoryBytes);
  EXPECT_LT(history_undo_steps(), 600u);
  EXPECT_GT(history_undo_steps(), 400u) << "the bound is the bytes, not a small count";
  const SongSnapshot end = snapshot();
  size_t undone = 0;
  while (history_undo()) ++undone;
  while (history_redo()) {
  }
  EXPECT_EQ(snapshot(), end);
  EXPECT_GT(undone, 400u);
}

}  // namespace
}  // namespace stepstaff::test
