// Whatever a save writes loads back as the same song: every note value and
// articulation on repeated pitches, legato notes that end a track, a track
// filled to its limit, the tempo the user set; and loading starts afresh.
#include <string>

#include "files/smf_reader.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "midi/playback.h"
#include "song/meta_records.h"
#include "song/note_value.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

std::string Said;
void keep(const char* text) { Said += text; }

class RoundTrip : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    Said.clear();
    File_message = keep;
    Setup_records.clear();
    forget_play_state();
  }
  void TearDown() override {
    File_message = show_file_message;
    Setup_records.clear();
    SongTest::TearDown();
  }

  // Saves (as a first save when first), loads the file back into an emptied
  // song and saves it again; the second file must equal the first.
  void save_load_save(bool first = true) {
    std::string err;
    ASSERT_TRUE(save_song(dir.file("a.mid"), first, err)) << err;
    for (int t = 0; t < 16; ++t) before[t] = track_bytes(t);
    init_buffer();
    Setup_records.clear();
    ASSERT_EQ(get_file(dir.file("a.mid").c_str()), 0) << Said;
    ASSERT_TRUE(save_song(dir.file("b.mid"), false, err)) << err;
    EXPECT_EQ(hex(TempDir::read(dir.file("b.mid"))), hex(TempDir::read(dir.file("a.mid"))));
  }

  TempDir dir;
  Bytes before[16];
};

// Three notes of one pitch in a row: each overlaps the next when legato, and
// the last one ends the track.
Bytes repeated(int onp, int kont, uint8_t pitch) {
  long st = onty_step(onp);
  Bytes b;
  for (int i = 0; i < 3; ++i) b = cat({b, note(pitch, 100, get_gt(kont, st), static_cast<uint32_t>(st))});
  return b;
}

struct Value {
  int onp, kont;
};

class EveryValue : public RoundTrip, public ::testing::WithParamInterface<Value> {};

TEST_P(EveryValue, RepeatedNotesComeBackWithTheirStepsAndGates) {
  for (int division : {24, 48, 480}) {
    Division = division;
    set_track(0, repeated(GetParam().onp, GetParam().kont, 60));
    set_track(1, cat({repeated(GetParam().onp, GetParam().kont, 62), note(64, 100, 6, 12)}));
    save_load_save();
    for (int t = 0; t < 2; ++t)
      EXPECT_EQ(hex(track_bytes(t)), hex(before[t])) << "Division " << division << ", track " << t;
  }
}

std::vector<Value> all_values() {
  std::vector<Value> v;
  for (int onp = 0; onp <= 9; ++onp)
    for (int kont = 1; kont <= 3; ++kont) v.push_back({onp, kont});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Values, EveryValue, ::testing::ValuesIn(all_values()),
                         [](const auto& info) {
                           return "value" + std::to_string(info.param.onp) + "_kind" +
                                  std::to_string(info.param.kont);
                         });

TEST_F(RoundTrip, ASongOfEveryValueAndArticulationSavesTheSameAfterALoad) {
  Division = 48;
  Bytes song;
  for (const Value& v : all_values()) song = cat({song, repeated(v.onp, v.kont, 67)});
  set_track(0, song);
  set_track(3, cat({song, song}));
  save_load_save();
  EXPECT_EQ(hex(track_bytes(0)), hex(before[0]));
  EXPECT_EQ(hex(track_bytes(3)), hex(before[3]));
}

TEST_F(RoundTrip, ALegatoLastNoteKeepsItsStepSoNotesAddedLaterStayOnTheBeat) {
  set_track(0, cat({note(60, 100, 8, 12), note(62, 100, 13, 12)}));  // legato eighth last
  save_load_save();
  EXPECT_EQ(hex(track_bytes(0)), hex(before[0]));
  EXPECT_EQ(get_tonty(get_topcurd(1) - 1), 24u);
}

// Fills a track with four-byte notes until the song store refuses one, then
// tops the song up past the room editing keeps for the set-up records, as a
// file loaded full leaves it (those records may use that room).
int fill(int t) {
  Bytes n = note(60, 100, 8, 12);
  int count = 0;
  while (insert_bytes(get_topcurd(t + 1) - 1, n.data(), 4)) ++count;
  while (insert_set_up_records(n.data(), 4)) ++count;
  return count;
}

TEST_F(RoundTrip, AFullTrackZeroSavesAFileThatLoadsAndSavesAgainTheSame) {
  Tempo = 600000;
  Code = 3;
  Rith = 3;
  int notes = fill(0);
  ASSERT_EQ(notes, 16379);
  Bytes full = track_bytes(0);
  save_load_save();
  EXPECT_EQ(track_bytes(0), full);
  EXPECT_EQ(Tempo, 600000u);
  EXPECT_EQ(Code, 3);
  EXPECT_EQ(Rith, 3);
  // The file starts with the song's tempo, key and time signature.
  Bytes c0 = chunk(TempDir::read(dir.file("b.mid")), 0);
  EXPECT_EQ(hex(Bytes(c0.begin(), c0.begin() + 10)), "00 FF 51 03 09 27 C0 00 FF 59");

  // With room made, the next save puts them back into the song.
  data_move(get_topcurd(0), -400);
  Data_width[0] = static_cast<uint16_t>(Data_width[0] - 400);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("c.mid"), false, err)) << err;
  EXPECT_TRUE(Setup_records.empty());
  EXPECT_EQ(hex(Bytes(CURD_TOP, CURD_TOP + 30)),
            hex(cat({tempo_record(600000), code_record(3), beat_record(3)})));
}

TEST_F(RoundTrip, AFullSongBlockSavesAFileThatLoads) {
  ASSERT_TRUE(init_song_block(8192));
  fill(5);
  ASSERT_EQ(free_bytes(), 3);
  Bytes full = track_bytes(5), top = track_bytes(0);
  save_load_save();
  EXPECT_EQ(track_bytes(5), full);
  EXPECT_EQ(track_bytes(0), top);  // the set-up records are kept beside the song
  EXPECT_FALSE(Setup_records.empty());
}

TEST_F(RoundTrip, TheTempoSetWithTheTempoKeysIsSavedOverTheSongsOwn) {
  set_track(0, cat({tempo_record(500000), note(60, 100, 8, 12), tempo_record(400000)}));
  Tempo = 500000;
  tempo(1);
  ASSERT_EQ(Tempo, 505000u);
  save_load_save(false);
  EXPECT_EQ(hex(track_bytes(0)), hex(cat({tempo_record(505000), note(60, 100, 8, 12), tempo_record(400000)})));
  EXPECT_EQ(Tempo, 505000u);  // the tempo in force at the song's first tick
}

TEST_F(RoundTrip, AKeyedTempoGoesAtTheTopWhenTheSongStartsWithoutOne) {
  set_track(0, cat({note(60, 100, 8, 12), tempo_record(400000)}));
  Tempo = 500000;
  tempo(0);
  save_load_save(false);
  EXPECT_EQ(hex(track_bytes(0)), hex(cat({tempo_record(495000), note(60, 100, 8, 12), tempo_record(400000)})));
}

TEST_F(RoundTrip, ATempoEventOfZeroIsDroppedOnLoad) {
  Tempo = 500000;
  Bytes f = smf({cat({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, {0x00, 0x90, 60, 100, 0x0C, 60, 0x00, 0x00, 0xFF, 0x2F, 0x00}})});
  TempDir::write(dir.file("z.mid"), f);
  ASSERT_EQ(get_file(dir.file("z.mid").c_str()), 0) << Said;
  EXPECT_EQ(hex(track_bytes(0)), hex(note(60, 100, 12, 12)));
  EXPECT_EQ(Tempo, 500000u);
}

TEST_F(RoundTrip, LoadingASongLeavesNoPlayPositionInTheOldOne) {
  set_track(0, cat({note(60, 100, 8, 12), note(62, 100, 8, 12)}));
  std::string err;
  ASSERT_TRUE(save_song(dir.file("a.mid"), true, err)) << err;
  Play[0].pointer = get_topcurd(0) + 4;
  Play[0].note[0] = 62;
  Play[0].gt[0] = 5;
  ASSERT_EQ(get_file(dir.file("a.mid").c_str()), 0) << Said;
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(play_position(ch), nullptr);
  EXPECT_EQ(Play[0].gt[0], 0);
}


TEST_F(RoundTrip, ATrackTooFullEvenWithoutItsOpeningRecordsIsRefusedWhole) {
  Bytes t0;
  for (int i = 0; i < 200; ++i) t0 = cat({t0, {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}});
  for (int i = 0; i < 16380; ++i) t0 = cat({t0, {0x00, 0x90, 60, 100, 0x0C, 60, 0x00}});
  t0 = cat({t0, {0x00, 0xFF, 0x2F, 0x00}});
  TempDir::write(dir.file("f.mid"), smf({t0}));
  set_track(0, note(60, 100, 8, 12));
  SongSnapshot song = snapshot();
  EXPECT_EQ(get_file(dir.file("f.mid").c_str()), -1);
  EXPECT_NE(Said.find("a track holds more than a song track can"), std::string::npos) << Said;
  EXPECT_EQ(snapshot(), song);
}


TEST_F(RoundTrip, AfterLoadingTheSongStartsAtItsOpeningTempoAndTheKeysChangeThat) {
  Bytes song = cat({tempo_record(500000), note(60, 100, 8, 12), tempo_record(400000), note(62, 100, 8, 12)});
  set_track(0, song);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("a.mid"), false, err)) << err;
  ASSERT_EQ(get_file(dir.file("a.mid").c_str()), 0) << Said;
  ASSERT_EQ(Tempo, 500000u);  // the tempo at the first tick
  tempo(1);
  ASSERT_TRUE(save_song(dir.file("b.mid"), false, err)) << err;
  EXPECT_EQ(hex(track_bytes(0)),
            hex(cat({tempo_record(505000), note(60, 100, 8, 12), tempo_record(400000), note(62, 100, 8, 12)})));
}

}  // namespace
}  // namespace stepstaff::test
