// The event list in the whole program: the panel over a page of notes,
// chords, a program change, a tempo and a text, and edits made through it
// saved to a file that another MIDI library reads back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "e2e/run_program.h"
#include "support/python_script.h"
#include "support/png_read.h"

namespace stepstaff::test {
namespace {

using EventList = ProgramRun;
using stepstaff::test::read_png;
using stepstaff::test::RgbaImage;

// The start-up selector lists new_file first, then the folder's one file.
const char* kPickTheFile = "wait 2000\nkey down\nkey down\nkey enter\nwait 1000\n";

std::string chunk(const std::string& id, const std::string& body) {
  std::string len = {char(body.size() >> 24), char(body.size() >> 16), char(body.size() >> 8),
                     char(body.size() & 0xFF)};
  return id + len + body;
}

// One track at 24 ticks a quarter: the name "Piano", tempo 120, program 5,
// the chord C E G, a text "hello" and a C at 24, the chord D F A at 48, a B
// at 96, G and C at 120.
std::string sample_song() {
  std::string t;
  auto ev = [&t](int delta, std::initializer_list<int> bytes) {
    t += char(delta);
    for (int b : bytes) t += char(b);
  };
  auto chord = [&ev](int delta, std::initializer_list<int> notes, int gate) {
    int d = delta;
    for (int n : notes) ev(std::exchange(d, 0), {0x90, n, 80});
    d = gate;
    for (int n : notes) ev(std::exchange(d, 0), {0x80, n, 0});
  };
  ev(0, {0xFF, 0x03, 5, 'P', 'i', 'a', 'n', 'o'});
  ev(0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
  ev(0, {0xC0, 5});
  chord(0, {60, 64, 67}, 16);
  ev(8, {0xFF, 0x01, 5, 'h', 'e', 'l', 'l', 'o'});
  chord(0, {72}, 16);
  chord(8, {62, 65, 69}, 32);
  chord(16, {71}, 16);
  chord(8, {67, 72}, 40);
  ev(8, {0xFF, 0x2F, 0});
  return chunk("MThd", std::string("\0\1\0\1\0\x18", 6)) + chunk("MTrk", t);
}

TEST_F(EventList, ThePanelBesideTheNarrowerScore) {
  write_file("song.mid", sample_song());
  ASSERT_EQ(run(std::string(kPickTheFile) + "key help\nwait 500\nshot panel.png\ntext panel.txt\n"), 0);
  // Text: the frame's title with the track's name, the records from the
  // top of the track, the kind of the current one, the summary.
  EXPECT_EQ(text_row("panel.txt", 3).substr(58), std::string(17, ' ') + "Piano");
  EXPECT_EQ(text_row("panel.txt", 4).substr(59, 20), "NOTE VEL    GT    ST");
  EXPECT_EQ(text_row("panel.txt", 5).substr(59, 20), " Top of track       ");
  const char* rows[] = {"  ff   3     5     0", "  ff  51     3     0", "  c0   5   ---     0",
                        "  60  80    16     0", "  64  80    16     0", "  67  80    16    24",
                        "  ff   1     5     0", "  72  80    16    24"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(text_row("panel.txt", 6 + i).substr(59, 20), rows[i]) << i;
  EXPECT_EQ(text_row("panel.txt", 14).substr(59, 20), "Text                ");
  EXPECT_EQ(text_row("panel.txt", 15).substr(59, 20), "Piano               ");
  EXPECT_EQ(text_row("panel.txt", 18).substr(59, 20), "Total step=       0 ");
  EXPECT_EQ(text_row("panel.txt", 19).substr(59, 20), "Division=24 Beat=24 ");
  // Nothing of the panel left of column 59.
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(text_row("panel.txt", r).substr(40, 18), std::string(18, ' ')) << r;

  RgbaImage shot;
  ASSERT_TRUE(read_png((dir_ / "panel.png").string(), &shot));
  const uint32_t cyan = 0x00FFFF, white = 0xFFFFFF, green = 0x00FF00, black = 0x000000;
  // The frame is a cyan band: the title row, the sides, the bottom row.
  EXPECT_EQ(shot.rgb(58 * 8 + 2, 3 * 16 + 2), cyan);
  EXPECT_EQ(shot.rgb(58 * 8 + 2, 12 * 16 + 8), cyan);
  EXPECT_EQ(shot.rgb(79 * 8 + 5, 12 * 16 + 8), cyan);
  EXPECT_EQ(shot.rgb(70 * 8 + 2, 23 * 16 + 2), cyan);
  // The current record is a white band, its first field a green one; the
  // kind label a cyan band; the rest of the panel is the empty colour.
  EXPECT_EQ(shot.rgb(69 * 8 + 1, 6 * 16 + 1), white);
  EXPECT_EQ(shot.rgb(59 * 8 + 1, 6 * 16 + 1), green);
  EXPECT_EQ(shot.rgb(75 * 8 + 1, 14 * 16 + 1), cyan);
  EXPECT_EQ(shot.rgb(75 * 8 + 1, 16 * 16 + 1), black);
  EXPECT_EQ(shot.rgb(600, 365), black);
  // The staff stops at x 447 and the score's background comes between it
  // and the panel.
  const uint32_t line = shot.rgb(447, 72), back = shot.rgb(455, 72);
  EXPECT_NE(line, back);
  EXPECT_EQ(shot.rgb(300, 72), line);
  EXPECT_EQ(shot.rgb(455, 100), back);
  EXPECT_EQ(shot.rgb(463, 72), back);

  const char* docs = std::getenv("STEPSTAFF_WRITE_DOCS");
  if (docs && std::strcmp(docs, "1") == 0)
    std::filesystem::copy_file(dir_ / "panel.png", std::string(STEPSTAFF_SOURCE_DIR) + "/docs/event-list.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(EventList, EditsThroughThePanelAreSavedForOtherSoftware) {
  if (!have_mido()) GTEST_SKIP() << "python3-mido is not installed";
  write_file("song.mid", sample_song());
  // Down to the C of the chord; its velocity 120 and gate 130 typed; on to
  // the text at 24 and the C after it, whose step becomes 48; the text
  // deleted; a note of the entry values (level 100, gate 8, step 12)
  // inserted at the score cursor; saved.
  std::string keys =
      "key help\nwait 300\nkey down\nkey down\nkey down\n"
      "key right\nkey 1\nkey 2\nkey 0\nkey enter\n"
      "key right\nkey 1\nkey 3\nkey 0\nkey enter\n"
      "key down\nkey down\nkey down\nkey down\n"
      "key right\nkey 4\nkey 8\nkey enter\n"
      "key up\nkey del\nkey ins\nwait 300\ntext edited.txt\n"
      "key f2\nwait 300\nkey r\nwait 300\ntype out\\r\nwait 500\n";
  ASSERT_EQ(run(std::string(kPickTheFile) + keys), 0);
  ASSERT_TRUE(exists("out.mid")) << text_row("edited.txt", 2);
  write_file("read.py", R"(
import mido
f = mido.MidiFile('out.mid')
out = []
for i, track in enumerate(f.tracks):
    t = 0
    on = {}
    for m in track:
        t += m.time
        if m.type == 'note_on' and m.velocity > 0:
            on[m.note] = (t, m.velocity)
        elif m.type in ('note_on', 'note_off') and m.note in on:
            s, v = on.pop(m.note)
            out.append((i, 'note', s, m.note, v, t - s))
        elif m.type == 'program_change':
            out.append((i, 'program', t, m.program))
        elif m.type == 'text':
            out.append((i, 'text', t, m.text))
        elif m.type == 'set_tempo':
            out.append((i, 'tempo', t, m.tempo))
for e in sorted(out):
    print(*e)
)");
  std::string cmd = "cd '" + dir_.string() + "' && /usr/bin/python3 read.py > read.txt 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file("read.txt");
  std::string got;
  std::string all = read_file("read.txt");
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\n', at);
    std::string line = all.substr(at, end - at);
    if (line.rfind("0 ", 0) == 0) got += line.substr(2) + "\n";
    at = end == std::string::npos ? all.size() : end + 1;
  }
  // The text is gone; the inserted note is at 24 and everything from the C
  // at 24 on comes 12 ticks later, from the chord at 48 on 36.
  EXPECT_EQ(got,
            "note 0 60 120 130\n"
            "note 0 64 80 16\n"
            "note 0 67 80 16\n"
            "note 24 0 100 8\n"
            "note 36 72 80 16\n"
            "note 84 62 80 32\n"
            "note 84 65 80 32\n"
            "note 84 69 80 32\n"
            "note 132 71 80 16\n"
            "note 156 67 80 40\n"
            "note 156 72 80 40\n"
            "program 0 5\n"
            "tempo 0 500000\n")
      << all;
}

}  // namespace
}  // namespace stepstaff::test
