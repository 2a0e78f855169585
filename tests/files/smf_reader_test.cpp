// File bytes to song tracks: gates from note-offs, note-off times folded into
// steps, settings from meta events, and what the reader refuses.
#include "files/smf_reader.h"
#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

struct ReadCase {
  const char* what;
  Bytes chunk;
  Bytes records;
};

class ReadTrack : public SongTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTrack, Records) {
  const ReadCase& c = GetParam();
  SmfRead read;
  Bytes out;
  uint8_t status = 0;
  ASSERT_TRUE(std2stm(out, c.chunk.data(), c.chunk.size(), 0, status, read)) << c.what << ": " << read.reason;
  EXPECT_EQ(hex(out), hex(c.records)) << c.what;
}

const Bytes kEot{0x00, 0xFF, 0x2F, 0x00};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTrack,
    ::testing::Values(
        ReadCase{"empty track", kEot, {}},
        ReadCase{"first event at delta 0x60 gives a leading rest",
                 cat({{0x60, 0x90, 60, 100, 0x18, 0x80, 60, 0}, kEot}),
                 cat({rest(0x60), note(60, 100, 24, 24)})},
        ReadCase{"note-off then a note at the same time: gate and step 48",
                 cat({{0x00, 0x90, 60, 100, 0x30, 0x80, 60, 64, 0x00, 0x90, 62, 100, 0x0C, 62, 0}, kEot}),
                 cat({note(60, 100, 48, 48), note(62, 100, 12, 12)})},
        ReadCase{"velocity 0 under running status is a note-off; its time folds into the step",
                 cat({{0x00, 0x91, 60, 100, 0x06, 60, 0, 0x12, 62, 100, 0x18, 62, 0}, kEot}),
                 cat({note(60, 100, 6, 24), note(62, 100, 24, 24)})},
        ReadCase{"a note with no note-off runs to the end of its track",
                 {0x00, 0x90, 60, 100, 0x10, 0xB0, 7, 90, 0x20, 0xFF, 0x2F, 0x00},
                 cat({note(60, 100, 48, 16), ctrl(0xB0, 7, 90, 32)})},
        ReadCase{"overlapping notes of one pitch: the 1-tick gate reaches the next note-off",
                 cat({{0x00, 0x90, 60, 100, 0x17, 60, 90, 0x01, 60, 0, 0x17, 60, 0}, kEot}),
                 cat({note(60, 100, 24, 23), note(60, 90, 24, 24)})},
        ReadCase{"a 1-tick gate whose next note-off lies past its step stays 1",
                 cat({{0x00, 0x90, 60, 100, 0x01, 60, 0, 0x00, 60, 90, 0x01, 60, 0, 0x08, 0xB0, 7, 1, 0x28, 0x90, 60, 0}, kEot}),
                 cat({note(60, 100, 1, 1), note(60, 90, 1, 9), ctrl(0xB0, 7, 1, 40)})},
        ReadCase{"channels are dropped from every channel message",
                 cat({{0x00, 0xC5, 10, 0x00, 0xD5, 20, 0x00, 0xE5, 0, 64, 0x00, 0xA5, 60, 9, 0x00, 0xB5, 64, 127}, kEot}),
                 cat({ctrl(0xC0, 10, 0, 0), ctrl(0xD0, 20, 0, 0), ctrl(0xE0, 0, 64, 0), ctrl(0xA0, 60, 9, 0),
                      ctrl(0xB0, 64, 127, 0)})},
        ReadCase{"the rest form and repeat events",
                 cat({{0x00, 0xF5, 1, 0, 0x00, 0x90, 0, 0, 0x18, 0xF4, 3, 3}, kEot}),
                 cat({ctrl(0xF5, 1, 0, 0), rest(24), ctrl(0xF4, 3, 3, 0)})},
        ReadCase{"exclusive and meta events get their trailer",
                 cat({{0x00, 0xF0, 3, 0x43, 0x10, 0xF7, 0x05, 0xFF, 0x7F, 2, 1, 2}, kEot}),
                 cat({excl({0x43, 0x10, 0xF7}, 5), meta(0x7F, {1, 2})})},
        ReadCase{"a meta length in a longer form than needed is stored short",
                 cat({{0x00, 0xFF, 0x01, 0x80, 0x02, 'a', 'b'}, kEot}), meta(0x01, {'a', 'b'})},
        ReadCase{"system real-time bytes are skipped, their time kept",
                 cat({{0x00, 0x90, 60, 100, 0x0C, 0xF8, 0x0C, 60, 0}, kEot}), note(60, 100, 24, 24)},
        ReadCase{"a chunk that ends without an end-of-track event",
                 {0x00, 0x90, 60, 100, 0x0C, 60, 0}, note(60, 100, 12, 12)},
        ReadCase{"a leading note-off does not shift the song in time",
                 cat({{0x00, 0x80, 50, 0, 0x0C, 0x90, 60, 100, 0x0C, 60, 0}, kEot}),
                 cat({rest(12), note(60, 100, 12, 12)})},
        ReadCase{"a gate above 16383 is cut to 16383",
                 cat({{0x00, 0x90, 60, 100}, vlq(20000), {60, 0}, kEot}), note(60, 100, 16383, 20000)}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

struct BrokenCase {
  const char* what;
  Bytes chunk;
};

class BrokenTrack : public SongTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenTrack, Refused) {
  SmfRead read;
  Bytes out;
  uint8_t status = 0;
  EXPECT_FALSE(std2stm(out, GetParam().chunk.data(), GetParam().chunk.size(), 0, status, read))
      << GetParam().what;
  EXPECT_FALSE(read.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenTrack,
    ::testing::Values(BrokenCase{"a delta that does not end", {0x81, 0x82, 0x83, 0x84, 0x05, 0xFF, 0x2F, 0x00}},
                      BrokenCase{"a delta past the chunk's end", {0x81}},
                      BrokenCase{"a data byte with no running status", {0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00}},
                      BrokenCase{"a meta running past its chunk", {0x00, 0xFF, 0x01, 0x10, 'a'}},
                      BrokenCase{"an exclusive running past its chunk", {0x00, 0xF0, 0x05, 1, 2}},
                      BrokenCase{"a status byte where data belongs", {0x00, 0x90, 60, 0x90, 0x00, 0xFF, 0x2F, 0x00}},
                      BrokenCase{"a channel event cut short", {0x00, 0x90, 60}},
                      BrokenCase{"an exclusive too long for a record",
                                 cat({{0x00, 0xF0}, vlq(16381), Bytes(16381, 1), kEot})}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SongTest, TooManyRecordsForOneTrackAreRefused) {
  Bytes t;
  for (int i = 0; i < 17000; ++i) t.insert(t.end(), {0x00, 0xB0, 7, 100});
  t = cat({t, {0x00, 0xFF, 0x2F, 0x00}});
  SmfRead read;
  Bytes f = smf({t});
  EXPECT_FALSE(std2song(f.data(), f.size(), Buffer_size - 17, read));
}

TEST_F(SongTest, ASongLargerThanTheBlockIsRefused) {
  Bytes t;
  for (int i = 0; i < 3000; ++i) t.insert(t.end(), {0x00, 0xB0, 7, 100});
  Bytes f = smf({t, t, t, t});
  SmfRead read;
  EXPECT_TRUE(std2song(f.data(), f.size(), 4 * 12000, read)) << read.reason;
  EXPECT_FALSE(std2song(f.data(), f.size(), 4 * 12000 - 1, read));
}

struct MetaCase {
  Bytes event;  // delta 0 and the meta event
  int beat, rith, code;
  uint32_t tempo;
};

class ReadSettings : public SongTest, public ::testing::WithParamInterface<MetaCase> {};

TEST_P(ReadSettings, FromMetaEvents) {
  const MetaCase& c = GetParam();
  Bytes f = smf({cat({c.event, kEot})});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.song.settings.beat, c.beat);
  EXPECT_EQ(read.song.settings.rith, c.rith);
  EXPECT_EQ(read.song.settings.code, c.code);
  EXPECT_EQ(read.song.settings.tempo, c.tempo);
}

// What a file does not give: 4/4, C major, 120 bpm.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettings,
    ::testing::Values(MetaCase{{0x00, 0xFF, 0x59, 2, 0xFD, 0}, 24, 4, 9, 500000},  // three flats
                      MetaCase{{0x00, 0xFF, 0x59, 2, 2, 0}, 24, 4, 3, 500000},     // two sharps
                      MetaCase{{0x00, 0xFF, 0x59, 2, 7, 0}, 24, 4, 1, 500000},     // seven sharps: no key of ours
                      MetaCase{{0x00, 0xFF, 0x59, 2, 0xF9, 0}, 24, 4, 1, 500000},  // seven flats
                      MetaCase{{0x00, 0xFF, 0x58, 4, 3, 2, 24, 8}, 18, 3, 1, 500000},
                      MetaCase{{0x00, 0xFF, 0x58, 4, 6, 3, 24, 8}, 18, 6, 1, 500000},
                      MetaCase{{0x00, 0xFF, 0x58, 4, 2, 1, 24, 8}, 24, 4, 1, 500000},  // 2/2
                      MetaCase{{0x00, 0xFF, 0x58, 4, 5, 2, 24, 8}, 30, 4, 1, 500000},  // 5/4 keeps the kind
                      MetaCase{{0x00, 0xFF, 0x58, 4, 0, 2, 24, 8}, 24, 4, 1, 500000},  // 0 beats: ignored
                      MetaCase{{0x00, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20}, 24, 4, 1, 500000},
                      MetaCase{{0x00, 0xFF, 0x51, 3, 0, 0, 0}, 24, 4, 1, 500000}),  // tempo 0: ignored
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(SongTest, NamesAreCutToFit) {
  Bytes text(150, 'n'), track_name(40, 't');
  Bytes ev = cat({{0x00, 0xFF, 0x01}, vlq(150), text, {0x00, 0xFF, 0x03, 40}, track_name, kEot});
  Bytes f = smf({kEot, ev});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(std::string(read.song.settings.name), std::string(99, 'n'));
  EXPECT_EQ(std::string(read.song.settings.track_text[1]), std::string(22, 't'));
  EXPECT_EQ(read.song.settings.track_text[0][0], 0);
}

TEST_F(SongTest, HeaderDivisionTracksAndChannels) {
  Bytes on5{0x00, 0x95, 60, 100, 0x0C, 60, 0};
  Bytes f = smf({cat({{0x00, 0xFF, 0x03, 1, 'x'}, kEot}), cat({on5, kEot}), cat({{0x00, 0xBA, 7, 1}, kEot})}, 480);
  f.insert(f.begin(), {'R', 'I', 'F', 'F'});  // junk before the header is passed over
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.song.settings.division, 480);
  EXPECT_EQ(read.tracks_read, 3);
  // A track without channel messages keeps its own number.
  EXPECT_EQ((std::vector<int>(read.song.settings.tch, read.song.settings.tch + 4)), (std::vector<int>{0, 5, 10, 3}));
  EXPECT_TRUE(read.song.track[3].empty());
}

TEST_F(SongTest, ChunksOfAnotherKindAreSkipped) {
  Bytes one = cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot});
  Bytes two = cat({{0x00, 0x90, 62, 100, 0x0C, 62, 0}, kEot});
  Bytes f = smf({one, two});
  Bytes odd{'X', 'F', 'I', 'H', 0, 0, 0, 3, 'M', 'T', 'r'};
  size_t second = 14 + 8 + one.size();
  f.insert(f.begin() + static_cast<long>(second), odd.begin(), odd.end());  // between the tracks
  f.insert(f.begin() + 14, odd.begin(), odd.end());                         // before the first
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.tracks_read, 2);
  EXPECT_EQ(hex(read.song.track[0]), hex(note(60, 100, 12, 12)));
  EXPECT_EQ(hex(read.song.track[1]), hex(note(62, 100, 12, 12)));
}

// The header: format, track count and time base at their places; more
// header bytes are passed over.
TEST_F(SongTest, TheHeaderIsReadFromItsFixedPlaces) {
  Bytes f = smf({cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot})}, 96);
  f[7] = 10;
  f.insert(f.begin() + 14, {0x56, 0x78, 0x56, 0x78});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.song.settings.division, 96);
  EXPECT_EQ(hex(read.song.track[0]), hex(note(60, 100, 12, 12)));
}

TEST_F(SongTest, FilesShortOfWhatTheirHeaderSaysAreRefused) {
  Bytes t = cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot});
  Bytes after_header = smf({t});
  after_header.resize(14);
  Bytes after_first = smf({t});
  after_first[11] = 2;
  Bytes short_header = smf({t});
  short_header[7] = 5;
  short_header.erase(short_header.begin() + 13);
  Bytes smpte = smf({t});
  smpte[12] = 0xE7;
  const struct {
    const char* what;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"cut after the header", after_header, "it holds fewer tracks than its header says"},
      {"cut after the first of two tracks", after_first, "it holds fewer tracks than its header says"},
      {"a header of 5 bytes", short_header, "its header is too short"},
      {"a time base in frames", smpte, "its time base is not in ticks per quarter note"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmfRead read;
    EXPECT_FALSE(std2song(c.file.data(), c.file.size(), Buffer_size - 17, read));
    EXPECT_EQ(read.error, SmfError::Broken);
    EXPECT_EQ(read.reason, c.reason);
  }
}

TEST_F(SongTest, WhatTheFileDoesNotGiveIsTheStandardsDefault) {
  Bytes f = smf({cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot})});
  SmfRead read;
  read.song.settings.tempo = 700000;
  read.song.settings.beat = 18;
  read.song.settings.rith = 3;
  read.song.settings.code = 9;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.song.settings.tempo, 500000u);
  EXPECT_EQ(read.song.settings.beat, 24);
  EXPECT_EQ(read.song.settings.rith, 4);
  EXPECT_EQ(read.song.settings.code, 1);
}

TEST_F(SongTest, TheSongStartsAtTheTempoInForceAtItsFirstTick) {
  Bytes t0 = cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot});
  Bytes t1 = cat({{0x00, 0xFF, 0x51, 3, 0x06, 0x1A, 0x80}, {0x60, 0xFF, 0x51, 3, 0x03, 0x0D, 0x40}, kEot});
  Bytes late = cat({{0x60, 0xFF, 0x51, 3, 0x03, 0x0D, 0x40}, kEot});
  const struct {
    const char* what;
    Bytes file;
    uint32_t tempo;
  } cases[] = {
      {"tempo only in the second track", smf({t0, t1}), 400000},
      {"the first tempo after the first tick", smf({t0, late}), 500000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmfRead read;
    ASSERT_TRUE(std2song(c.file.data(), c.file.size(), Buffer_size - 17, read)) << read.reason;
    EXPECT_EQ(read.song.settings.tempo, c.tempo);
  }
}

TEST_F(SongTest, MetaEventsOfTheWrongSizeAreLeftOutAndCounted) {
  Bytes t = cat({{0x00, 0xFF, 0x51, 2, 0x07, 0xA1}, {0x00, 0xFF, 0x58, 2, 3, 2}, {0x00, 0xFF, 0x59, 1, 2},
                 {0x00, 0xFF, 0x03, 1, 'x'}, {0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot});
  Bytes f = smf({t});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.malformed, 3);
  EXPECT_EQ(hex(read.song.track[0]), hex(cat({meta(0x03, {'x'}), note(60, 100, 12, 12)})));
  EXPECT_EQ(read.song.settings.tempo, 500000u);
  EXPECT_EQ(read.song.settings.rith, 4);
}

TEST_F(SongTest, TracksAfterTheSixteenthAreCounted) {
  Bytes t = cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot});
  Bytes f = smf({t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.tracks_read, 16);
  EXPECT_EQ(read.tracks_left, 4);
}

TEST_F(SongTest, ATrackWithoutChannelMessagesTakesTheLastChannelRead) {
  Bytes f = smf({cat({{0x00, 0xFF, 0x03, 1, 'x'}, kEot}), cat({{0x00, 0x95, 60, 100, 0x0C, 60, 0}, kEot}),
                 cat({{0x00, 0xFF, 0x03, 1, 'y'}, kEot}), cat({{0x00, 0xBA, 7, 1}, kEot}), kEot});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ((std::vector<int>(read.song.settings.tch, read.song.settings.tch + 6)),
            (std::vector<int>{0, 5, 5, 10, 10, 5}));
}

// Channels 1, 2 and 10 in one track: each gets a track of its own, on its
// channel, and a note-off ends only its own channel's note.
TEST_F(SongTest, ATrackOfSeveralChannelsIsSplitByChannel) {
  Bytes t = cat({{0x00, 0xFF, 0x03, 1, 'x'}, {0x00, 0x90, 60, 100}, {0x00, 0x91, 60, 90}, {0x00, 0x99, 36, 80},
                 {0x0C, 0x80, 60, 0}, {0x0C, 0x81, 60, 0}, {0x00, 0x89, 36, 0}, kEot});
  Bytes f = smf({t}, 24, 0);
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.tracks_split, 2);
  EXPECT_EQ(hex(read.song.track[0]), hex(cat({meta(0x03, {'x'}), note(60, 100, 12, 24)})));
  EXPECT_EQ(hex(read.song.track[1]), hex(note(60, 90, 24, 24)));
  EXPECT_EQ(hex(read.song.track[2]), hex(note(36, 80, 24, 24)));
  EXPECT_EQ((std::vector<int>(read.song.settings.tch, read.song.settings.tch + 3)), (std::vector<int>{0, 1, 9}));
}

TEST_F(SongTest, ChannelsWithoutAFreeTrackAreNamed) {
  Bytes t = cat({{0x00, 0x90, 60, 100}, {0x00, 0x91, 60, 90}, {0x00, 0x92, 60, 80}, {0x0C, 0x80, 60, 0},
                 {0x00, 0x81, 60, 0}, {0x00, 0x82, 60, 0}, kEot});
  Bytes e = kEot;
  Bytes f = smf({e, e, e, e, e, e, e, e, e, e, e, e, e, e, e, t});
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  EXPECT_EQ(read.tracks_split, 0);
  EXPECT_EQ(read.channels_left, (std::vector<int>{1, 2}));
  EXPECT_EQ(hex(read.song.track[15]), hex(note(60, 100, 12, 12)));
}

TEST_F(SongTest, HeaderFaultsAreRefused) {
  SmfRead read;
  Bytes none{'M', 'T', 'r', 'k', 0, 0, 0, 0};
  EXPECT_FALSE(std2song(none.data(), none.size(), Buffer_size - 17, read));
  EXPECT_EQ(read.error, SmfError::NoHeader);
  Bytes smpte = smf({kEot});
  smpte[12] = 0xE7;
  smpte[13] = 0x28;
  EXPECT_FALSE(std2song(smpte.data(), smpte.size(), Buffer_size - 17, read));
  Bytes zero = smf({kEot}, 0);
  EXPECT_FALSE(std2song(zero.data(), zero.size(), Buffer_size - 17, read));
}

// Loading tells the user by the kind of refusal; the reason is for the user.
TEST_F(SongTest, EveryRefusalSaysWhatKindItIs) {
  Bytes big;
  for (int i = 0; i < 100; ++i) big.insert(big.end(), {0x00, 0xB0, 7, 100});
  Bytes cut = smf({kEot});
  cut[11] = 2;  // the header promises a second track
  cut.insert(cut.end(), {'M', 'T', 'r'});
  Bytes smpte = smf({kEot});
  smpte[12] = 0xE7;
  const struct {
    const char* what;
    Bytes file;
    long room;
    SmfError error;
  } cases[] = {
      {"no header", {'M', 'T', 'r', 'k', 0, 0, 0, 0}, 1000, SmfError::NoHeader},
      {"an empty file", {}, 1000, SmfError::NoHeader},
      {"a time base in frames", smpte, 1000, SmfError::Broken},
      {"a track chunk cut in its head", cut, 1000, SmfError::Broken},
      {"a broken track", smf({{0x00, 0x90, 60}}), 1000, SmfError::Broken},
      {"more records than the block holds", smf({cat({big, kEot})}), 399, SmfError::TooLarge},
      {"a whole file", smf({cat({big, kEot})}), 400, SmfError::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SmfRead read;
    read.error = SmfError::Broken;  // left from an earlier reading
    EXPECT_EQ(std2song(c.file.data(), c.file.size(), c.room, read), c.error == SmfError::None);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.reason.empty(), c.error == SmfError::None) << read.reason;
  }
}

TEST_F(SongTest, CommitReplacesTheSongAndPutsTheCursorAtItsStart) {
  set_track(2, note(60, 100, 12, 12));
  Ch = 2;
  Bytes f = smf({cat({{0x00, 0x90, 60, 100, 0x0C, 60, 0}, kEot}), cat({{0x00, 0xB1, 7, 1}, kEot})}, 96);
  SmfRead read;
  ASSERT_TRUE(std2song(f.data(), f.size(), Buffer_size - 17, read)) << read.reason;
  ASSERT_TRUE(read.song.restore());
  EXPECT_EQ(hex(track_bytes(0)), hex(note(60, 100, 12, 12)));
  EXPECT_EQ(hex(track_bytes(1)), hex(ctrl(0xB0, 7, 1, 0)));
  EXPECT_EQ(Data_width[2], 0);
  EXPECT_EQ(used_bytes(), 17 + 4 + 4);
  EXPECT_EQ(*get_topcurd(16), 0xFE);
  EXPECT_EQ(Division, 96);
  EXPECT_EQ(TCH[1], 1);
  EXPECT_EQ(Ch, 0);
  EXPECT_EQ(Curd, CURD_TOP);
  EXPECT_EQ(S_marker, CURD_TOP);
}

}  // namespace
}  // namespace stepstaff::test
