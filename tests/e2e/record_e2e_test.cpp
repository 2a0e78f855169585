// The record key on the whole program: notes played on the MIDI keyboard
// go into the current track, and the saved file read by mido holds them.
#include <cstdio>
#include <string>

#include "e2e/run_program.h"
#include "support/python_script.h"

namespace stepstaff::test {
namespace {

using Record = ProgramRun;

// At the start-up tempo (700,000 us a quarter, Division 24) 700 ms are 24
// ticks and 175 ms 6, whatever the phase of the first note against the tick.
const char* kPlayed =
    "wait 2000\nkey esc\nwait 500\nkey f9\nwait 600\n"
    "midi 90 3C 40\nwait 350\nmidi 80 3C 00\nwait 350\n"
    "midi 90 3E 50\nwait 700\nmidi 80 3E 00\nmidi 90 40 30\nwait 175\nmidi 80 40 00\nwait 525\n"
    "key f9\nwait 800\n";

TEST_F(Record, NotesPlayedWhileRecordingAreSavedWithTheirGatesAndSteps) {
  if (!have_mido()) GTEST_SKIP() << "python3-mido is not installed";
  ASSERT_EQ(run(std::string(kPlayed) + "key f2\nwait 300\ntype rec\\r\nwait 500\ntext t.txt\n"), 0);
  ASSERT_TRUE(exists("rec.mid")) << read_file("t.txt");
  const std::string out = run_python(dir_, "read.py", R"(
import mido
f = mido.MidiFile('rec.mid')
for t in f.tracks:
    now = 0
    for m in t:
        now += m.time
        if m.type in ('note_on', 'note_off'):
            on = m.type == 'note_on' and m.velocity > 0
            print('on' if on else 'off', m.note, m.velocity if on else 0, now * 24 // f.ticks_per_beat)
)");
  EXPECT_EQ(out,
            "on 60 64 0\noff 60 0 12\n"
            "on 62 80 24\noff 62 0 48\n"
            "on 64 48 48\noff 64 0 54\n");
}

}  // namespace
}  // namespace stepstaff::test
