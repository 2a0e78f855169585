#include <gtest/gtest.h>

#include "song/note_value.h"
#include "song/song_info.h"
#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

struct VlqCase {
  uint32_t value;
  Bytes bytes;
};

TEST(Vlq, StepsTakeTheShortestFormAtEveryBoundary) {
  const VlqCase cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x00}},
      {0x3FFF, {0xFF, 0x7F}},
      {0x4000, {0x81, 0x80, 0x00}},
      {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
      {0x200000, {0x81, 0x80, 0x80, 0x00}},
      {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const VlqCase& c : cases) {
    SCOPED_TRACE(c.value);
    uint8_t out[4];
    int n = put_vlq(c.value, out);
    EXPECT_EQ(Bytes(out, out + n), c.bytes);
    uint32_t back = 0;
    EXPECT_EQ(get_vlq(out, &back), n);
    EXPECT_EQ(back, c.value);

    // The same step on a note: the record is 3 bytes plus the step.
    ONP note{60, 100, 10, static_cast<int32_t>(c.value), 0};
    uint8_t rec[8];
    int size = encode_onp(note, rec);
    EXPECT_EQ(Bytes(rec, rec + size), cat({{60, 100, 10}, c.bytes}));
    EXPECT_EQ(size_of(rec), size);
    EXPECT_EQ(st_of(rec), static_cast<long>(c.value));
  }
}

TEST(Vlq, AStepBeyondFourBytesIsClampedNotSpilled) {
  uint8_t out[8] = {};
  EXPECT_EQ(put_vlq(0xFFFFFFFF, out), 4);
  EXPECT_EQ(out[4], 0);
}

struct GateCase {
  unsigned gate;
  Bytes gate_bytes;
  unsigned decoded;
};

TEST(Gate, OneByteBelow128TwoBytesUpTo16383) {
  const GateCase cases[] = {
      {0, {0x00}, 0},
      {127, {0x7F}, 127},
      {128, {0x81, 0x00}, 128},
      {0x3FFF, {0xFF, 0x7F}, 0x3FFF},
      {0x4000 + 5, {0x05}, 5},  // kept modulo 16,384
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.gate);
    ONP note{64, 90, static_cast<uint16_t>(c.gate), 24, 0};
    uint8_t rec[8];
    int size = encode_onp(note, rec);
    EXPECT_EQ(Bytes(rec, rec + size), cat({{64, 90}, c.gate_bytes, {24}}));
    EXPECT_EQ(size_of(rec), size);
    EXPECT_EQ(gt_of(rec), c.decoded);
    EXPECT_EQ(st_of(rec), 24);
  }
}

TEST(Encode, ARestOfStep96) {
  ONP rest{0x80, 0, 0, 96, 0};
  uint8_t rec[8];
  int size = encode_onp(rest, rec);
  EXPECT_EQ(Bytes(rec, rec + size), (Bytes{0x80, 0x00, 0x00, 0x60}));
}

struct KindCase {
  const char* name;
  Bytes bytes;
  long step;
  unsigned gate;
  int length;  // byte_of
};

// Every record kind, measured forwards, and backwards from the record after
// it (each stands after a note so that the walk has somewhere to stop).
TEST_F(SongTest, EveryKindMeasuresTheSameForwardsAndBackwards) {
  const KindCase cases[] = {
      {"note", {60, 100, 16, 24}, 24, 16, 0},
      {"note two-byte gate", {60, 100, 0x81, 0x00, 0x81, 0x00}, 128, 128, 0},
      {"rest", {0x80, 0, 0, 0x60}, 96, 0, 0},
      {"poly pressure", {0xA0, 60, 30, 0}, 0, 0, 0},
      {"control", {0xB0, 7, 100, 12}, 12, 0, 0},
      {"program", {0xC0, 5, 0, 0}, 0, 0, 0},
      {"channel pressure", {0xD0, 40, 0, 0x81, 0x80, 0x00}, 0x4000, 0, 0},
      {"pitch bend", {0xE0, 0, 64, 0}, 0, 0, 0},
      {"repeat end", {0xF4, 3, 3, 0}, 0, 0, 0},
      {"repeat start", {0xF5, 1, 0, 0}, 0, 0, 0},
      {"tempo", {0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0xFF, 6, 0, 24}, 24, 0, 3},
      {"time signature", {0xFF, 0x58, 4, 4, 2, 0, 0, 0xFF, 7, 0, 0}, 0, 0, 4},
      {"key signature", {0xFF, 0x59, 2, 0xFD, 0, 0xFF, 5, 0, 0}, 0, 0, 2},
      {"song name", {0xFF, 1, 2, 'H', 'i', 0xFF, 5, 0, 0}, 0, 0, 2},
      {"exclusive", {0xF0, 4, 0x43, 0x10, 0x4C, 0xF7, 0xF0, 6, 0, 0x81, 0}, 128, 0, 4},
      {"exclusive F7", {0xF7, 1, 0xF8, 0xF7, 3, 0, 5}, 5, 0, 1},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    init_buffer();
    append(0, {62, 80, 10, 12});
    append(0, c.bytes);
    uint8_t* rec = get_topcurd(0) + 4;
    uint8_t* after = rec + c.bytes.size();
    ASSERT_EQ(*after, 0xFD);
    EXPECT_EQ(size_of(rec), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(st_of(rec), c.step);
    EXPECT_EQ(gt_of(rec), c.gate);
    EXPECT_EQ(byte_of(rec), c.length);
    EXPECT_EQ(size_of_prv(after), static_cast<int>(c.bytes.size()));
    EXPECT_EQ(st_of_prv(after), c.step);
    EXPECT_EQ(size_of_prv(rec), 4);
    EXPECT_EQ(size_of_prv(get_topcurd(0)), 0);
  }
}

// An exclusive or meta record of a given leading-part size, built by the
// encoder, reads the same both ways; the distance bytes are as laid out.
struct LongCase {
  const char* name;
  bool meta;
  int lead;  // size of the leading part: the back distance
  Bytes distance;
};

TEST_F(SongTest, LongRecordsReadTheSameForwardsAndBackwards) {
  const LongCase cases[] = {
      {"exclusive of 127", false, 127, {0x7F}},
      {"exclusive of 128", false, 128, {0x81, 0x00}},
      // A first distance byte that reads as a status byte itself.
      {"exclusive, distance F0 40", false, 0x3840, {0xF0, 0x40}},
      {"exclusive, distance F7 01", false, 0x3B81, {0xF7, 0x01}},
      {"meta of 128", true, 128, {0x81, 0x00}},
      {"meta, distance FF 7F", true, 0x3FFF, {0xFF, 0x7F}},
  };
  reset(70000);
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    init_buffer();
    int head = c.meta ? 2 : 1;
    int len = c.lead - head - 1;
    if (len >= 0x80) --len;
    Bytes data(len, 0x11);
    if (!c.meta) data.back() = 0xF7;
    Bytes rec(len + 12);
    int size = c.meta ? encode_meta(0x01, data.data(), len, 0x90, rec.data())
                      : encode_exclusive(0xF0, data.data(), len, 0x90, rec.data());
    ASSERT_GT(size, 0);
    rec.resize(size);
    EXPECT_EQ(Bytes(rec.begin() + c.lead + 1, rec.begin() + c.lead + 1 + c.distance.size()),
              c.distance);
    append(0, {62, 80, 10, 12});
    append(0, rec);
    uint8_t* start = get_topcurd(0) + 4;
    uint8_t* after = track_fd(0);
    EXPECT_EQ(byte_of(start), len);
    EXPECT_EQ(size_of(start), size);
    EXPECT_EQ(size_of_prv(after), size);
    EXPECT_EQ(dec_curd(after), start);
    EXPECT_EQ(inc_curd(start), after);
    EXPECT_EQ(st_of(start), 0x90);
  }
}

TEST(Encode, DataTooLongForTheBackDistanceIsRefused) {
  Bytes data(kMaxExclusiveData + 1, 0x01);
  Bytes out(data.size() + 12, 0xAA);
  EXPECT_EQ(encode_exclusive(0xF0, data.data(), kMaxExclusiveData + 1, 0, out.data()), -1);
  EXPECT_EQ(encode_meta(0x01, data.data(), kMaxMetaData + 1, 0, out.data()), -1);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_GT(encode_exclusive(0xF0, data.data(), kMaxExclusiveData, 0, out.data()), 0);
  EXPECT_GT(encode_meta(0x01, data.data(), kMaxMetaData, 0, out.data()), 0);
}

TEST(Encode, TheProgramsOwnRecordsComeOutAsLaidOut) {
  uint8_t out[32];
  const uint8_t tempo[] = {0x07, 0xA1, 0x20};
  int n = encode_meta(0x51, tempo, 3, 0, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0xFF, 6, 0, 0}));
  const uint8_t body[] = {0x41, 0x10, 0x42, 0xF7};
  n = encode_exclusive(0xF0, body, 4, 12, out);
  EXPECT_EQ(Bytes(out, out + n), (Bytes{0xF0, 4, 0x41, 0x10, 0x42, 0xF7, 0xF0, 6, 0, 12}));
}

TEST_F(SongTest, BackwardsOverATwoByteGateLandsOnTheNoteByte) {
  append(0, {60, 100, 0x82, 0x10, 24});
  append(0, {62, 100, 0x10, 24});
  uint8_t* second = get_topcurd(0) + 5;
  EXPECT_EQ(size_of_prv(second), 5);
  EXPECT_EQ(dec_curd(second), get_topcurd(0));
  EXPECT_EQ(gt_of(get_topcurd(0)), (2u << 7) + 0x10);
}

struct ReadCase {
  const char* name;
  int track;
  int at;  // record index in the track; -1 for its end-of-track byte
  ONP want;
};

TEST_F(SongTest, ReadCurdDecodesNotesChordsAndTrackEnds) {
  Division = 24;
  append(1, {60, 100, 0x81, 0x00, 0});  // chord of two: steps 0, 48
  append(1, {64, 90, 30, 48});
  append(1, {0x80, 0, 0, 6});           // a sixteenth rest
  const ReadCase cases[] = {
      {"empty track's end", 0, -1, {0xFD, 90, 2, 24, 4}},
      {"chord's first note", 1, 0, {60, 100, 128, 0, 2}},
      {"chord's last note", 1, 1, {64, 90, 30, 48, 2}},
      {"rest", 1, 2, {0x80, 0, 0, 6, 8}},
      {"end of a non-empty track", 1, -1, {0x80, 0, 0, 6, 8}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Ch = c.track;
    uint8_t* p = get_topcurd(c.track);
    if (c.at < 0)
      p = track_fd(c.track);
    else
      for (int i = 0; i < c.at; ++i) p = inc_curd(p);
    ONP got;
    read_curd(p, &got);
    EXPECT_EQ(got.note, c.want.note);
    EXPECT_EQ(got.level, c.want.level);
    EXPECT_EQ(got.gt, c.want.gt);
    EXPECT_EQ(got.st, c.want.st);
    EXPECT_EQ(got.onp, c.want.onp);
  }
}

TEST_F(SongTest, WriteCurdInsertsIntoTheTrackHoldingThePosition) {
  // At a track's end-of-track byte: the end of that track.
  ASSERT_TRUE(write_curd(track_fd(0), ONP{60, 100, 8, 12, 6}));
  EXPECT_EQ(Data_width[0], 4);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(get_topcurd(k), CURD_TOP + 4 + k);
  // At the first byte of track 1 (its end-of-track byte): track 1.
  ASSERT_TRUE(write_curd(get_topcurd(1), ONP{0x80, 0, 0, 200, 0}));
  EXPECT_EQ(Data_width[1], 5);
  EXPECT_EQ(track_bytes(1), (Bytes{0x80, 0, 0, 0x81, 0x48}));
  // Before the first record of track 0.
  ASSERT_TRUE(write_curd(get_topcurd(0), ONP{48, 1, 2, 0, 0}));
  EXPECT_EQ(track_bytes(0), (Bytes{48, 1, 2, 0, 60, 100, 8, 12}));
  EXPECT_EQ(*song_end(), 0xFE);
  EXPECT_EQ(used_bytes(), 17 + 13);
}

TEST_F(SongTest, WriteOverCurdReplacesInPlace) {
  append(0, {60, 100, 8, 12});
  Bytes before = whole_block();
  write_over_curd(get_topcurd(0), ONP{61, 99, 7, 11, 0});
  Bytes after = whole_block();
  before[0] = 61;
  before[1] = 99;
  before[2] = 7;
  before[3] = 11;
  EXPECT_EQ(after, before);
  EXPECT_EQ(Data_width[0], 4);
}

}  // namespace
}  // namespace stepstaff::test
