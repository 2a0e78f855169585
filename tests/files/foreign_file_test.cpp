// Files from and for other software: files built by python3-mido load as the
// same song, and files this program writes read back in mido with the events
// expected. Skipped when /usr/bin/python3 has no mido.
#include <cstdio>
#include <fstream>

#include "files/smf_reader.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "support/song_fixture.h"
#include "temp_dir.h"

namespace stepstaff::test {
namespace {

bool have_mido() { return std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") == 0; }

// Runs a Python script in dir; its standard output.
std::string python(const TempDir& dir, const std::string& script) {
  std::string path = dir.file("script.py");
  std::ofstream(path) << script;
  std::string cmd = "cd '" + dir.path() + "' && /usr/bin/python3 script.py 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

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

}  // namespace
}  // namespace stepstaff::test
