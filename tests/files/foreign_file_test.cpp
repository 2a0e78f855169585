// Files from and for other software: files built by python3-mido load as the
// same song, and files this program writes read back in mido with the events
// expected. Skipped when /usr/bin/python3 has no mido.
#include <cstdio>
#include <fstream>
#include <set>

#include "files/smf_reader.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "support/python_script.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

// Runs a Python script in dir; its standard output.
std::string python(const TempDir& dir, const std::string& script) { return run_python(dir.path(), "script.py", script); }

void quiet(const char*) {}

class ForeignTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    if (!have_mido()) GTEST_SKIP() << "python3-mido is not installed";
    File_message = quiet;
  }
  void TearDown() override {
    File_message = show_file_message;
    SongTest::TearDown();
  }
  TempDir dir;
};

TEST_F(ForeignTest, FormatZeroAt480TicksWithRunningStatusAndVelocityZeroOffs) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=0, ticks_per_beat=480)
t = mido.MidiTrack(); f.tracks.append(t)
M = mido.Message; X = mido.MetaMessage
t.append(X('set_tempo', tempo=400000, time=0))
t.append(X('time_signature', numerator=3, denominator=4, time=0))
t.append(X('key_signature', key='Eb', time=0))
t.append(M('program_change', channel=3, program=5, time=0))
t.append(M('note_on', channel=3, note=60, velocity=100, time=480))
t.append(M('note_on', channel=3, note=64, velocity=90, time=0))
t.append(M('note_on', channel=3, note=60, velocity=0, time=480))
t.append(M('note_on', channel=3, note=64, velocity=0, time=0))
t.append(M('control_change', channel=3, control=7, value=99, time=0))
t.append(M('note_on', channel=3, note=67, velocity=80, time=240))
t.append(M('pitchwheel', channel=3, pitch=0, time=120))
t.append(M('note_off', channel=3, note=67, velocity=64, time=120))
t.append(M('sysex', data=[0x43, 0x10], time=0))
f.save('zero.mid')
print('ok')
)"),
            "ok\n");
  ASSERT_EQ(get_file(dir.file("zero.mid").c_str()), 0);
  EXPECT_EQ(Division, 480);
  EXPECT_EQ(Tempo, 400000u);
  EXPECT_EQ(Rith, 3);
  EXPECT_EQ(Code, 9);
  EXPECT_EQ(TCH[0], 3);
  EXPECT_EQ(hex(track_bytes(0)),
            hex(cat({meta(0x51, {0x06, 0x1A, 0x80}), meta(0x58, {3, 2, 24, 8}), meta(0x59, {0xFD, 0}),
                     ctrl(0xC0, 5, 0, 480), note(60, 100, 480, 0), note(64, 90, 480, 480),
                     ctrl(0xB0, 7, 99, 240), note(67, 80, 240, 120), ctrl(0xE0, 0, 64, 120),
                     excl({0x43, 0x10, 0xF7}, 0)})));
  for (int t = 1; t < 16; ++t) EXPECT_EQ(Data_width[t], 0) << t;
}

TEST_F(ForeignTest, OverlappingNotesAndTracksOnTheirChannels) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=1, ticks_per_beat=96)
M = mido.Message
conductor = mido.MidiTrack(); f.tracks.append(conductor)
conductor.append(mido.MetaMessage('track_name', name='conductor', time=0))
t = mido.MidiTrack(); f.tracks.append(t)
t.append(M('note_on', channel=9, note=60, velocity=100, time=0))
t.append(M('note_on', channel=9, note=62, velocity=100, time=100))
t.append(M('note_off', channel=9, note=60, time=100))
t.append(M('note_off', channel=9, note=62, time=100))
f.save('overlap.mid')
print('ok')
)"),
            "ok\n");
  ASSERT_EQ(get_file(dir.file("overlap.mid").c_str()), 0);
  EXPECT_EQ(std::string(Track_text[0]), "conductor");
  EXPECT_EQ(Data_width[0], 16);  // the track name record
  EXPECT_EQ(hex(track_bytes(1)), hex(cat({note(60, 100, 200, 100), note(62, 100, 200, 200)})));
  EXPECT_EQ(TCH[1], 9);
}

TEST_F(ForeignTest, WrittenFilesReadBackInMido) {
  Division = 96;
  Tempo = 500000;
  set_track(0, cat({note(60, 100, 48, 0), note(64, 100, 24, 96), rest(48), ctrl(0xB0, 10, 64, 0),
                    note(0, 50, 12, 24)}));
  set_track(2, cat({ctrl(0xC0, 33, 0, 0), note(40, 90, 96, 96), excl({0x7E, 0x7F, 0x09, 0x01, 0xF7}, 0)}));
  TCH[2] = 7;
  TCH[3] = 255;
  set_track(3, note(50, 80, 10, 20));
  std::string err;
  ASSERT_TRUE(save_song(dir.file("out.mid"), true, err)) << err;
  std::string got = python(dir, R"(
import mido
f = mido.MidiFile('out.mid')
print(f.type, f.ticks_per_beat, len(f.tracks))
for i, tr in enumerate(f.tracks[:4]):
    now = 0
    for m in tr:
        now += m.time
        d = vars(m)
        print(i, now, d['type'], ' '.join('%s=%s' % (k, d[k]) for k in sorted(d) if k not in ('type', 'time')))
)");
  EXPECT_EQ(got,
            "1 96 16\n"
            "0 0 set_tempo tempo=500000\n"
            "0 0 key_signature key=C\n"
            "0 0 time_signature clocks_per_click=0 denominator=4 notated_32nd_notes_per_beat=0 numerator=4\n"
            "0 0 note_on channel=0 note=60 velocity=100\n"
            "0 0 note_on channel=0 note=64 velocity=100\n"
            "0 24 note_on channel=0 note=64 velocity=0\n"
            "0 48 note_on channel=0 note=60 velocity=0\n"
            "0 96 note_on channel=0 note=0 velocity=0\n"
            "0 144 control_change channel=0 control=10 value=64\n"
            "0 144 note_on channel=0 note=0 velocity=50\n"
            "0 156 note_off channel=0 note=0 velocity=0\n"
            "0 168 end_of_track \n"
            "1 0 end_of_track \n"
            "2 0 program_change channel=7 program=33\n"
            "2 0 note_on channel=7 note=40 velocity=90\n"
            "2 96 note_on channel=7 note=40 velocity=0\n"
            "2 96 sysex data=(126, 127, 9, 1)\n"
            "2 96 end_of_track \n"
            "3 0 note_on channel=3 note=50 velocity=80\n"
            "3 10 note_on channel=3 note=50 velocity=0\n"
            "3 20 end_of_track \n");
}

std::string Said;
void keep(const char* text) { Said += text; }

// The events of every track of a file, as mido reads it: "track time channel
// note velocity" for each note-on, and the tempi.
const char* kListNotes = R"(
import mido, sys
f = mido.MidiFile(sys.argv[1])
for i, tr in enumerate(f.tracks):
    now = 0
    for m in tr:
        now += m.time
        if m.type == 'note_on' and m.velocity > 0:
            print(i, now, m.channel, m.note, m.velocity)
        if m.type == 'note_on' and m.velocity == 0 and m.note > 0 or m.type == 'note_off':
            print(i, now, m.channel, m.note, 'off')
        if m.type == 'set_tempo':
            print(i, now, 'tempo', m.tempo)
)";

std::string list_notes(const TempDir& dir, const std::string& file) {
  return run_python(dir.path(), "list.py", kListNotes, "'" + file + "'");
}

// Notes of a listing without the track number, sorted: what plays, where,
// on which channel.
std::multiset<std::string> played(const std::string& listing) {
  std::multiset<std::string> notes;
  size_t at = 0;
  while (at < listing.size()) {
    size_t end = listing.find('\n', at);
    std::string line = listing.substr(at, end - at);
    if (line.find("tempo") == std::string::npos) notes.insert(line.substr(line.find(' ') + 1));
    at = end == std::string::npos ? listing.size() : end + 1;
  }
  return notes;
}

TEST_F(ForeignTest, AFormatZeroFileOfThreeChannelsPlaysAndSavesOnThem) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=0, ticks_per_beat=96)
t = mido.MidiTrack(); f.tracks.append(t)
M = mido.Message
t.append(M('program_change', channel=1, program=40, time=0))
t.append(M('note_on', channel=0, note=60, velocity=100, time=0))
t.append(M('note_on', channel=1, note=60, velocity=90, time=0))
t.append(M('note_on', channel=9, note=36, velocity=80, time=0))
t.append(M('note_off', channel=0, note=60, time=48))
t.append(M('note_off', channel=9, note=36, time=0))
t.append(M('note_off', channel=1, note=60, time=48))
f.save('zero.mid')
print('ok')
)"),
            "ok\n");
  Said.clear();
  File_message = keep;
  std::string path = dir.file("zero.mid");
  ASSERT_EQ(get_file(path.c_str()), 0);
  EXPECT_EQ(Said, path + ": format 0: split into 3 tracks\n");
  EXPECT_EQ((std::vector<int>(TCH, TCH + 3)), (std::vector<int>{1, 0, 9}));
  EXPECT_EQ(hex(track_bytes(0)), hex(cat({ctrl(0xC0, 40, 0, 0), note(60, 90, 96, 96)})));
  EXPECT_EQ(hex(track_bytes(1)), hex(note(60, 100, 48, 96)));
  EXPECT_EQ(hex(track_bytes(2)), hex(note(36, 80, 48, 96)));
  std::string err;
  ASSERT_TRUE(save_song(dir.file("out.mid"), true, err)) << err;
  EXPECT_EQ(played(list_notes(dir, "out.mid")), played(list_notes(dir, "zero.mid")));
}

TEST_F(ForeignTest, TwentyTracksLoadSixteenAndSayHowManyWereLeftOut) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=1, ticks_per_beat=96)
for i in range(20):
    t = mido.MidiTrack(); f.tracks.append(t)
    t.append(mido.Message('note_on', channel=i % 16, note=40 + i, velocity=100, time=0))
    t.append(mido.Message('note_off', channel=i % 16, note=40 + i, time=24))
f.save('many.mid')
print('ok')
)"),
            "ok\n");
  Said.clear();
  File_message = keep;
  std::string path = dir.file("many.mid");
  ASSERT_EQ(get_file(path.c_str()), 0);
  EXPECT_EQ(Said, path + ": 4 tracks after the 16th left out\n");
  EXPECT_EQ(hex(track_bytes(15)), hex(note(55, 100, 24, 24)));
}

TEST_F(ForeignTest, CutShortFilesAreRefusedAndTheSongStays) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=1, ticks_per_beat=96)
for i in range(2):
    t = mido.MidiTrack(); f.tracks.append(t)
    t.append(mido.Message('note_on', note=60, velocity=100, time=0))
    t.append(mido.Message('note_off', note=60, time=24))
f.save('two.mid')
b = open('two.mid', 'rb').read()
open('header.mid', 'wb').write(b[:14])
n = b[18] << 24 | b[19] << 16 | b[20] << 8 | b[21]
open('first.mid', 'wb').write(b[:22 + n])
print('ok')
)"),
            "ok\n");
  set_track(0, note(70, 100, 8, 12));
  SongSnapshot song = snapshot();
  for (const char* name : {"header.mid", "first.mid"}) {
    SCOPED_TRACE(name);
    Said.clear();
    File_message = keep;
    std::string path = dir.file(name);
    EXPECT_EQ(get_file(path.c_str()), -1);
    EXPECT_EQ(Said, path + " can't load: it holds fewer tracks than its header says\n");
    EXPECT_EQ(snapshot(), song);
  }
}

TEST_F(ForeignTest, WithoutATempoTheSongPlaysAndSavesAt120Bpm) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=1, ticks_per_beat=96)
t = mido.MidiTrack(); f.tracks.append(t)
t.append(mido.Message('note_on', note=60, velocity=100, time=0))
t.append(mido.Message('note_off', note=60, time=24))
f.save('plain.mid')
print('ok')
)"),
            "ok\n");
  Tempo = 700000;
  ASSERT_EQ(get_file(dir.file("plain.mid").c_str()), 0);
  EXPECT_EQ(Tempo, 500000u);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("out.mid"), true, err)) << err;
  EXPECT_NE(list_notes(dir, "out.mid").find("0 0 tempo 500000\n"), std::string::npos);
}

TEST_F(ForeignTest, ATempoOnlyInTheSecondTrackIsTheStartingTempo) {
  ASSERT_EQ(python(dir, R"(
import mido
f = mido.MidiFile(type=1, ticks_per_beat=96)
t = mido.MidiTrack(); f.tracks.append(t)
t.append(mido.Message('note_on', note=60, velocity=100, time=0))
t.append(mido.Message('note_off', note=60, time=192))
c = mido.MidiTrack(); f.tracks.append(c)
c.append(mido.MetaMessage('set_tempo', tempo=400000, time=0))
c.append(mido.MetaMessage('set_tempo', tempo=300000, time=96))
f.save('later.mid')
print('ok')
)"),
            "ok\n");
  ASSERT_EQ(get_file(dir.file("later.mid").c_str()), 0);
  EXPECT_EQ(Tempo, 400000u);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("out.mid"), true, err)) << err;
  std::string got = list_notes(dir, "out.mid");
  EXPECT_NE(got.find("0 0 tempo 400000\n"), std::string::npos) << got;
  EXPECT_NE(got.find("1 96 tempo 300000\n"), std::string::npos) << got;
  EXPECT_EQ(got.find("tempo 500000"), std::string::npos) << got;
}

TEST_F(ForeignTest, AShortTempoEventIsDroppedCountedAndTheSavedFileReadsStrictly) {
  Bytes t = {0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0x90, 60, 100, 0x18, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00};
  TempDir::write(dir.file("bad.mid"), smf({t}, 96));
  EXPECT_NE(list_notes(dir, "bad.mid").find("Error"), std::string::npos);  // mido refuses it
  Said.clear();
  File_message = keep;
  std::string path = dir.file("bad.mid");
  ASSERT_EQ(get_file(path.c_str()), 0);
  EXPECT_EQ(Said, path + ": 1 broken meta events left out\n");
  std::string err;
  ASSERT_TRUE(save_song(dir.file("out.mid"), true, err)) << err;
  EXPECT_EQ(list_notes(dir, "out.mid"), "0 0 tempo 500000\n0 0 0 60 100\n0 24 0 60 off\n");
}

// Load, save, and every note keeps its pitch, onset, length, velocity and
// channel, for a format-0 file on all sixteen channels.
TEST_F(ForeignTest, AFormatZeroFileOfSixteenChannelsRoundTrips) {
  ASSERT_EQ(python(dir, R"(
import mido, random
random.seed(7)
f = mido.MidiFile(type=0, ticks_per_beat=96)
t = mido.MidiTrack(); f.tracks.append(t)
ev = []
for ch in range(16):
    at = 0
    for k in range(12):
        at += random.choice([0, 12, 24, 48])
        n = random.randint(30, 90)
        ln = random.choice([6, 12, 24, 47])
        ev.append((at, 1, ch, n, random.randint(1, 127)))
        ev.append((at + ln, 0, ch, n, 0))
        at += ln
ev.sort()
now = 0
for at, on, ch, n, v in ev:
    t.append(mido.Message('note_on' if on else 'note_off', channel=ch, note=n, velocity=v, time=at - now))
    now = at
f.save('all.mid')
print('ok')
)"),
            "ok\n");
  ASSERT_EQ(get_file(dir.file("all.mid").c_str()), 0);
  std::string err;
  ASSERT_TRUE(save_song(dir.file("out.mid"), true, err)) << err;
  std::multiset<std::string> before = played(list_notes(dir, "all.mid"));
  EXPECT_EQ(before.size(), 16u * 12 * 2);
  EXPECT_EQ(played(list_notes(dir, "out.mid")), before);
}

}  // namespace
}  // namespace stepstaff::test
