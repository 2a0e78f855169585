// Song tracks to file bytes: the events, delta times, running status and
// note-off order of one track chunk, and the whole file's layout.
#include "files/note_off_list.h"
#include "files/smf_writer.h"
#include "song/meta_records.h"
#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

struct TrackCase {
  const char* what;
  Bytes records;
  int channel;
  Bytes expected;  // the chunk's data
};

class WriteTrack : public SongTest, public ::testing::WithParamInterface<TrackCase> {};

TEST_P(WriteTrack, Events) {
  const TrackCase& c = GetParam();
  Bytes out;
  write_track(out, c.records.data(), static_cast<long>(c.records.size()), c.channel);
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(hex(Bytes(out.begin() + 8, out.end())), hex(c.expected)) << c.what;
  uint32_t len = (uint32_t{out[4]} << 24) | (uint32_t{out[5]} << 16) | (uint32_t{out[6]} << 8) | out[7];
  EXPECT_EQ(len, out.size() - 8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteTrack,
    ::testing::Values(
        TrackCase{"empty track", {}, 0, {0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"step 0x4000", rest(0x4000), 0, {0x00, 0x90, 0x00, 0x00, 0x81, 0x80, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"step 127", rest(127), 0, {0x00, 0x90, 0x00, 0x00, 0x7F, 0xFF, 0x2F, 0x00}},
        TrackCase{"step 128", rest(128), 0, {0x00, 0x90, 0x00, 0x00, 0x81, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"gate equal to step: note-off before the next event",
                  cat({note(60, 100, 24, 24), note(62, 90, 12, 12)}), 0,
                  {0x00, 0x90, 60, 100, 0x18, 60, 0x00, 0x00, 62, 90, 0x0C, 62, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"gate past the track's end: the end is marked, the note-off comes before the end of track",
                  note(60, 100, 48, 24), 0,
                  {0x00, 0x90, 60, 100, 0x18, 0xFF, 0x7F, 0x02, 0x7D, 0x01, 0x18, 0x90, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"two notes ending together: the later-written one first",
                  cat({note(60, 100, 24, 0), note(64, 100, 24, 24)}), 0,
                  {0x00, 0x90, 60, 100, 0x00, 64, 100, 0x18, 64, 0x00, 0x00, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"a controller between a note and its note-off",
                  cat({note(60, 100, 24, 12), ctrl(0xB0, 7, 100, 12)}), 2,
                  {0x00, 0x92, 60, 100, 0x0C, 0xB2, 7, 100, 0x0C, 0x92, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"program change and channel pressure carry one data byte",
                  cat({ctrl(0xC0, 5, 0, 0), ctrl(0xD0, 64, 0, 0), ctrl(0xE0, 0, 64, 0), ctrl(0xA0, 60, 30, 10)}), 15,
                  {0x00, 0xCF, 5, 0x00, 0xDF, 64, 0x00, 0xEF, 0, 64, 0x00, 0xAF, 60, 30, 0x0A, 0xFF, 0x2F, 0x00}},
        TrackCase{"repeat marks as three-byte events",
                  cat({ctrl(0xF5, 1, 0, 0), note(60, 100, 12, 24), ctrl(0xF4, 2, 2, 0)}), 0,
                  {0x00, 0xF5, 1, 0, 0x00, 0x90, 60, 100, 0x0C, 60, 0x00, 0x0C, 0xF4, 2, 2, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"exclusive and meta heads as stored",
                  cat({excl({0x43, 0x10, 0xF7}), meta(0x01, {'h', 'i'}, 5)}), 0,
                  {0x00, 0xF0, 3, 0x43, 0x10, 0xF7, 0x00, 0xFF, 0x01, 2, 'h', 'i', 0x05, 0xFF, 0x2F, 0x00}},
        TrackCase{"a long exclusive keeps its two-byte length",
                  excl(Bytes(200, 0x11)), 0,
                  cat({{0x00, 0xF0, 0x81, 0x48}, Bytes(200, 0x11), {0x00, 0xFF, 0x2F, 0x00}})},
        TrackCase{"a chord under one status byte, a rest under running status",
                  cat({note(60, 100, 12, 0), note(64, 100, 12, 12), rest(12)}), 0,
                  {0x00, 0x90, 60, 100, 0x00, 64, 100, 0x0C, 64, 0x00, 0x00, 60, 0x00, 0x00, 0x00, 0x00, 0x0C, 0xFF, 0x2F, 0x00}},
        TrackCase{"the note-off of note 0 is a true note-off, not the rest form",
                  cat({note(0, 100, 6, 12), note(60, 100, 6, 6)}), 1,
                  {0x00, 0x91, 0, 100, 0x06, 0x81, 0, 0x00, 0x06, 0x91, 60, 100, 0x06, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
        TrackCase{"a two-byte gate", note(60, 100, 200, 24), 0,
                  {0x00, 0x90, 60, 100, 0x18, 0xFF, 0x7F, 0x02, 0x7D, 0x01, 0x81, 0x30, 0x90, 60, 0x00, 0x00, 0xFF,
                   0x2F, 0x00}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(NoteOffList, KeepsTimeOrderNewestFirstAmongEqualTimes) {
  init_list();
  add_list(60, 24);
  add_list(62, 12);
  add_list(64, 24);
  EXPECT_EQ(check_list(11), -1);
  EXPECT_EQ(check_list(12), 0);
  std::vector<int> order;
  while (const list* n = list_head()) {
    order.push_back(n->note);
    delete_list();
  }
  EXPECT_EQ(order, (std::vector<int>{62, 64, 60}));
  EXPECT_EQ(check_list(1000), -1);
}

TEST_F(SongTest, MoreThan32SoundingNotesAllGetTheirNoteOff) {
  Bytes recs;
  for (int i = 0; i < 40; ++i) recs = cat({recs, note(static_cast<uint8_t>(20 + i), 100, 500, 1)});
  Bytes expected{0x00, 0x90, 20, 100};
  for (int i = 1; i < 40; ++i) expected = cat({expected, {0x01, static_cast<uint8_t>(20 + i), 100}});
  expected = cat({expected, {0x01, 0xFF, 0x7F, 0x02, 0x7D, 0x01}, vlq(500 - 40), {0x90, 20, 0x00}});
  for (int i = 1; i < 40; ++i) expected = cat({expected, {0x01, static_cast<uint8_t>(20 + i), 0x00}});
  expected = cat({expected, {0x00, 0xFF, 0x2F, 0x00}});
  Bytes out;
  write_track(out, recs.data(), static_cast<long>(recs.size()), 0);
  EXPECT_EQ(hex(Bytes(out.begin() + 8, out.end())), hex(expected));
}

TEST_F(SongTest, FileHasHeaderAndSixteenChunksOnTheirChannels) {
  Division = 480;
  set_track(0, note(60, 100, 24, 24));
  set_track(3, note(62, 100, 24, 24));
  TCH[3] = 255;  // muted: written on its own number
  TCH[5] = 9;
  set_track(5, ctrl(0xB0, 10, 64, 0));
  Bytes f = smf_image({});
  EXPECT_EQ(hex(Bytes(f.begin(), f.begin() + 14)), "4D 54 68 64 00 00 00 06 00 01 00 10 01 E0");
  EXPECT_EQ(chunk(f, 0).at(1), 0x90);
  EXPECT_EQ(chunk(f, 3).at(1), 0x93);
  EXPECT_EQ(chunk(f, 5).at(1), 0xB9);
  EXPECT_EQ(hex(chunk(f, 15)), "00 FF 2F 00");
}

TEST_F(SongTest, MetaRecordsForSignaturesAndTempo) {
  EXPECT_EQ(hex(code_record(8)), "FF 59 02 FE 00 FF 05 00 00");  // two flats
  EXPECT_EQ(hex(code_record(3)), "FF 59 02 02 00 FF 05 00 00");
  EXPECT_EQ(hex(beat_record(3)), "FF 58 04 03 02 00 00 FF 07 00 00");
  EXPECT_EQ(hex(beat_record(6)), "FF 58 04 06 03 00 00 FF 07 00 00");
  EXPECT_EQ(hex(tempo_record(500000)), "FF 51 03 07 A1 20 FF 06 00 00");
}

TEST_F(SongTest, FindTempoLooksInTrackZeroOnly) {
  set_track(1, tempo_record(400000));
  EXPECT_EQ(find_tempo(), nullptr);
  set_track(0, cat({note(60, 100, 12, 12), tempo_record(400000)}));
  EXPECT_EQ(find_tempo(), get_topcurd(0) + 4);
}

}  // namespace
}  // namespace stepstaff::test
