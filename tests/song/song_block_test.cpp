#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

int Reports = 0;
void count_report() { ++Reports; }

// Track 0: four 4-byte notes at offsets 0, 4, 8, 12.
class MoveTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    for (int i = 0; i < 4; ++i) append(0, {static_cast<uint8_t>(60 + i), 100, 8, 12});
  }
  static uint8_t* at(int offset) { return CURD_TOP + offset; }
};

TEST_F(MoveTest, MarkersStayOnTheirRecords) {
  const struct {
    const char* name;
    int s, e;      // marker offsets before
    int pos, n;    // the move
    int s_after, e_after;
  } cases[] = {
      {"open before the area", 4, 12, 0, 4, 8, 16},
      {"open at the area's start", 4, 12, 4, 4, 8, 16},
      {"open inside", 4, 12, 8, 4, 4, 16},
      {"open at the area's end", 4, 12, 12, 4, 4, 12},
      {"open after", 4, 12, 14, 4, 4, 12},
      {"close before", 8, 12, 0, -4, 4, 8},
      {"close at the start", 4, 12, 4, -4, 4, 8},
      {"close the whole area", 4, 12, 4, -8, 4, 4},
      {"close over the start", 4, 12, 0, -8, 0, 4},
      {"close over the end", 4, 12, 8, -8, 4, 8},
      {"close after", 4, 8, 8, -4, 4, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    S_marker = at(c.s);
    E_marker = at(c.e);
    Bytes before = whole_block();
    ASSERT_TRUE(data_move(at(c.pos), c.n));
    EXPECT_EQ(S_marker - CURD_TOP, c.s_after);
    EXPECT_EQ(E_marker - CURD_TOP, c.e_after);
    std::copy(before.begin(), before.end(), CURD_TOP);  // for the next case
  }
}

TEST_F(MoveTest, OpeningAndClosingMoveTheWholeTail) {
  append(15, {70, 1, 2, 3});
  Bytes before(CURD_TOP, CURD_TOP + used_bytes());
  ASSERT_TRUE(data_move(at(4), 3));
  Data_width[0] += 3;  // the caller's part
  EXPECT_EQ(Bytes(at(7), at(7) + before.size() - 4), Bytes(before.begin() + 4, before.end()));
  ASSERT_TRUE(data_move(at(4), -3));
  Data_width[0] -= 3;
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + before.size()), before);
  EXPECT_TRUE(data_move(at(4), 0));
}

TEST_F(MoveTest, MovesThatWouldBreakTheSongEndAreRefused) {
  Bytes before = whole_block();
  EXPECT_FALSE(data_move(song_end(), 4));       // no track there
  EXPECT_FALSE(data_move(song_end() - 2, -3));  // would take the 0xFE
  EXPECT_FALSE(data_move(CURD_TOP - 1, 4));
  EXPECT_EQ(whole_block(), before);
}

// A stretch put in place of another, as undo does: the bytes and the tail
// move in one step, fixers see a removal then an opening, and a stretch
// that would reach the song's end or outgrow the block is refused.
TEST_F(MoveTest, AStretchIsReplacedInOneMove) {
  static std::vector<std::pair<long, long>> moves;
  moves.clear();
  append(15, {70, 1, 2, 3});
  add_pointer_fixer([](uint8_t* pos, long delta) { moves.emplace_back(pos - CURD_TOP, delta); });
  const Bytes before(CURD_TOP, CURD_TOP + used_bytes());
  const Bytes chord = {40, 100, 8, 0, 43, 100, 8, 0, 47, 100, 8, 12};
  ASSERT_TRUE(replace_bytes(at(4), 4, chord.data(), 12));  // the second note becomes a chord
  Data_width[0] += 8;
  const Bytes want = cat({Bytes(before.begin(), before.begin() + 4), chord, Bytes(before.begin() + 8, before.end())});
  EXPECT_EQ(hex(Bytes(CURD_TOP, CURD_TOP + used_bytes())), hex(want));
  EXPECT_EQ(moves, (std::vector<std::pair<long, long>>{{4, -4}, {4, 12}}));
  ASSERT_TRUE(replace_bytes(at(4), 12, before.data() + 4, 4));
  Data_width[0] -= 8;
  EXPECT_EQ(hex(Bytes(CURD_TOP, CURD_TOP + used_bytes())), hex(before));

  const Bytes whole = whole_block();
  EXPECT_FALSE(replace_bytes(song_end() - 1, 2, chord.data(), 2)) << "the 0xFE byte stays";
  EXPECT_FALSE(replace_bytes(CURD_TOP - 1, 0, chord.data(), 1));
  const Bytes big(static_cast<size_t>(free_bytes() + 1), 0x80);
  EXPECT_FALSE(replace_bytes(at(4), 0, big.data(), static_cast<long>(big.size())));
  EXPECT_EQ(whole_block(), whole);
}

struct Insertion {
  const char* name;
  bool (*insert)(uint8_t* at);
};

const Insertion kInsertions[] = {
    {"write_curd", [](uint8_t* at) { return write_curd(at, ONP{60, 100, 8, 12, 6}); }},
    {"write_data", [](uint8_t* at) { return write_data(at, 0x42); }},
    {"data_move", [](uint8_t* at) { return data_move(at, 4); }},
    {"insert_bytes",
     [](uint8_t* at) {
       const uint8_t rec[] = {0xF5, 1, 0, 0};
       return insert_bytes(at, rec, 4);
     }},
};

TEST_F(SongTest, AnInsertionIntoAFullBlockChangesNothing) {
  for (const Insertion& ins : kInsertions) {
    SCOPED_TRACE(ins.name);
    reset(17 + 8 + kSetUpRecordBytes);
    append(0, {60, 100, 8, 12});
    append(1, {61, 100, 8, 12});
    ASSERT_EQ(free_bytes(), kSetUpRecordBytes);
    S_marker = CURD_TOP + 4;
    E_marker = CURD_TOP + 9;
    Reports = 0;
    No_room_report = count_report;
    Bytes before = whole_block();
    EXPECT_FALSE(ins.insert(CURD_TOP + 4));
    EXPECT_EQ(whole_block(), before);
    EXPECT_EQ(Data_width[0], 4);
    EXPECT_EQ(Data_width[1], 4);
    EXPECT_EQ(S_marker, CURD_TOP + 4);
    EXPECT_EQ(E_marker, CURD_TOP + 9);
    EXPECT_EQ(Reports, 1);
  }
}

TEST_F(SongTest, AnInsertionPastTheWidthCountChangesNothing) {
  reset(kMaxTrackBytes + 4096);
  // Track 1: 16,377 rests of step 1 and one of step 0x200000, 65,515 bytes.
  Bytes records;
  for (int i = 0; i < 16377; ++i) records.insert(records.end(), {0x80, 0, 0, 1});
  records.insert(records.end(), {0x80, 0, 0, 0x81, 0x80, 0x80, 0x00});
  append(1, records);
  ASSERT_EQ(Data_width[1], 65515);
  // A four-byte note still fits: 65,519 record bytes and the 0xFD.
  ASSERT_TRUE(room_for(1, 4));
  ASSERT_TRUE(write_curd(track_fd(1), ONP{60, 100, 8, 12, 6}));
  ASSERT_EQ(Data_width[1] + 1, kMaxTrackBytes);
  for (const Insertion& ins : kInsertions) {
    SCOPED_TRACE(ins.name);
    Reports = 0;
    No_room_report = count_report;
    Bytes before = whole_block();
    EXPECT_FALSE(ins.insert(track_fd(1)));
    EXPECT_FALSE(ins.insert(get_topcurd(1)));
    EXPECT_EQ(whole_block(), before);
    EXPECT_EQ(Data_width[1] + 1, kMaxTrackBytes);
    EXPECT_EQ(Reports, 2);
  }
  // The limit is per track.
  EXPECT_TRUE(write_curd(track_fd(2), ONP{60, 100, 8, 12, 6}));
  EXPECT_TRUE(write_curd(get_topcurd(2), ONP{60, 100, 8, 12, 6}));
  EXPECT_EQ(Data_width[2], 8);
}

TEST_F(SongTest, RoomForChecksBothLimitsAndReports) {
  reset(17 + 10 + kSetUpRecordBytes);
  Reports = 0;
  No_room_report = count_report;
  EXPECT_TRUE(room_for(0, 10));
  EXPECT_EQ(Reports, 0);
  EXPECT_FALSE(room_for(0, 11));
  EXPECT_EQ(Reports, 1);
}

// Fixers see every move with its position and size.
std::vector<std::pair<long, long>> Seen;
void record_move(uint8_t* pos, long delta) { Seen.push_back({pos - CURD_TOP, delta}); }

uint8_t* Kept = nullptr;
void keep_pointer(uint8_t* pos, long delta) { follow_move(Kept, pos, delta); }

TEST_F(MoveTest, PointerFixersAreCalledAfterEveryMove) {
  Seen.clear();
  add_pointer_fixer(record_move);
  ASSERT_TRUE(write_curd(at(4), ONP{50, 1, 1, 1, 0}));
  del_curd(at(4));
  del_step(at(0));
  Bytes bytes{0xF5, 1, 0, 0};
  ASSERT_TRUE(insert_bytes(at(8), bytes.data(), 4));
  EXPECT_EQ(Seen, (std::vector<std::pair<long, long>>{{4, 4}, {4, -4}, {0, -4}, {8, 4}}));
  remove_pointer_fixer(record_move);
  Seen.clear();
  write_data(at(0), 1);
  EXPECT_TRUE(Seen.empty());
}

TEST_F(MoveTest, AKeptPointerFollowsItsRecord) {
  add_pointer_fixer(keep_pointer);
  const struct {
    const char* name;
    int kept, pos, n, after;
  } cases[] = {
      {"insert before", 8, 4, 4, 12},
      {"insert at it", 8, 8, 4, 12},
      {"insert after", 8, 12, 4, 8},
      {"remove before", 8, 0, -4, 4},
      {"remove at it", 8, 8, -4, 8},
      {"remove over it", 8, 4, -8, 4},
      {"remove after", 4, 8, -4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes saved(CURD_TOP, CURD_TOP + used_bytes());
    Kept = at(c.kept);
    ASSERT_TRUE(data_move(at(c.pos), c.n));
    EXPECT_EQ(Kept - CURD_TOP, c.after);
    std::copy(saved.begin(), saved.end(), CURD_TOP);
  }
}

// Marks, the event list, area markers and undo each keep pointers of their
// own: the registry takes as many fixers as there are.
constexpr int kManyFixers = 24;
int Fixer_calls[kManyFixers];
template <int I>
void count_call(uint8_t*, long) {
  ++Fixer_calls[I];
}
template <int... I>
constexpr std::array<PointerFixer, sizeof...(I)> counting_fixers(std::integer_sequence<int, I...>) {
  return {count_call<I>...};
}

TEST_F(MoveTest, EveryRegisteredFixerIsCalledHoweverMany) {
  constexpr auto kFixers = counting_fixers(std::make_integer_sequence<int, kManyFixers>{});
  std::fill(std::begin(Fixer_calls), std::end(Fixer_calls), 0);
  for (PointerFixer f : kFixers) add_pointer_fixer(f);
  add_pointer_fixer(kFixers[0]);  // already there: still called once a move
  ASSERT_TRUE(write_data(at(0), 1));
  for (int i = 0; i < kManyFixers; ++i) EXPECT_EQ(Fixer_calls[i], 1) << "fixer " << i;
  remove_pointer_fixer(kFixers[3]);
  del_curd(at(0));
  EXPECT_EQ(Fixer_calls[3], 1);
  EXPECT_EQ(Fixer_calls[4], 2);
}

}  // namespace
}  // namespace stepstaff::test
