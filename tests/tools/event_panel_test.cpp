// What the event list panel shows: its place, frame and colours, the records
// around the list cursor, the kind and data of the current one, the summary,
// and the narrower score beside it.
#include <cstring>

#include "event_list_fixture.h"
#include "score/staff.h"
#include "screen/color.h"

namespace stepstaff::test {
namespace {

using Panel = EventListTest;

constexpr uint8_t kRev = platform::text_attr::kReverse;


class PanelSong : public Panel {
 protected:
  void SetUp() override {
    Panel::SetUp();
    std::strcpy(Track_text[0], "Piano");
    append(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00});
    append(0, {60, 100, 16, 0});
    append(0, {64, 100, 16, 0});
    append(0, {67, 100, 16, 24});
    append(0, {0xC0, 5, 0, 0});
    append(0, {72, 90, 0x81, 0x00, 48});
    append(0, {0xFF, 0x01, 0x05, 'h', 'e', 'l', 'l', 'o', 0xFF, 0x08, 0x00, 0x00});
    append(0, {0x80, 0, 0, 24});
    cursor_at(0, 0);
  }
};

TEST_F(PanelSong, HelpShowsThePanelInItsPlaceAndColours) {
  press("help");
  EXPECT_EQ(S_window, 1);
  // Frame: the title band with the track's name at its right, the side
  // bands, the bottom band; reverse cyan.
  EXPECT_EQ(row(3).substr(58, 22), std::string(17, ' ') + "Piano");
  for (int c = 59; c <= 80; ++c) {
    EXPECT_EQ(attr(c, 4), 160 | kRev) << c;
    EXPECT_EQ(attr(c, 24), 160 | kRev) << c;
  }
  for (int r = 5; r <= 23; ++r) {
    EXPECT_EQ(attr(59, r), 160 | kRev) << r;
    EXPECT_EQ(attr(80, r), 160 | kRev) << r;
  }
  EXPECT_EQ(inner(1), "NOTE VEL    GT    ST");
  EXPECT_EQ(inner(2), " Top of track       ");
  EXPECT_EQ(inner(3), "  ff  51     3     0");
  EXPECT_EQ(inner(4), "  60 100    16     0");
  EXPECT_EQ(inner(5), "  64 100    16     0");
  EXPECT_EQ(inner(6), "  67 100    16    24");
  EXPECT_EQ(inner(7), "  c0   5   ---     0");
  EXPECT_EQ(inner(8), "  72  90   128    48");
  EXPECT_EQ(inner(9), "  ff   1     5     0");
  EXPECT_EQ(inner(10), " 128   0     0    24");
  EXPECT_EQ(inner(11), "Tempo =120          ");
  EXPECT_EQ(inner(15), "Total step=       0 ");
  EXPECT_EQ(inner(16), "Division=24 Beat=24 ");
  EXPECT_EQ(inner(17).substr(0, 8), "pointer=");
  char cur_row[32];
  std::snprintf(cur_row, sizeof cur_row, "Vel%3d GT%3d ST%3d  ", Cur.level, Cur.gt, Cur.st);
  EXPECT_EQ(inner(18), cur_row);
  char free_row[32];
  std::snprintf(free_row, sizeof free_row, "%8ld byte free  ", free_bytes());
  EXPECT_EQ(inner(19), free_row);
  // White records, the current one reversed with its field in green, the
  // kind label reversed cyan.
  EXPECT_EQ(attr(60, 6), 224);
  EXPECT_EQ(attr(70, 7), 224 | kRev);
  for (int c = 60; c <= 63; ++c) EXPECT_EQ(attr(c, 7), 128 | kRev) << c;
  EXPECT_EQ(attr(60, 15), 160 | kRev);
  EXPECT_EQ(attr(60, 19), 224);
  // The graphics beneath are the empty colour; the score is 384 pixels wide.
  EXPECT_EQ(pixel(464, 48), C_empty);
  EXPECT_EQ(pixel(639, 378), C_empty);
  EXPECT_EQ(pixel(600, 72), C_empty);
  EXPECT_EQ(pixel(447, 72), C_line);
  EXPECT_EQ(pixel(450, 72), C_back);
  EXPECT_EQ(Width, 96);
}

TEST_F(PanelSong, TheKindAndDataOfTheCurrentRecord) {
  press({"help", "down", "down", "down", "down"});
  // Down from the chord's last note moved the score cursor on, and the list
  // cursor with it, to the program change.
  EXPECT_EQ(inner(3), "  c0   5   ---     0");
  EXPECT_EQ(inner(11), "Prog change         ");
  EXPECT_EQ(Tonty, 24u);
  // Up onto a record with a step takes the score cursor back.
  press("up");
  EXPECT_EQ(inner(3), "  67 100    16    24");
  EXPECT_EQ(inner(11), "Note                ");
  EXPECT_EQ(Tonty, 0u);
  press({"down", "down", "down"});
  EXPECT_EQ(inner(3), "  ff   1     5     0");
  EXPECT_EQ(inner(11), "Text                ");
  EXPECT_EQ(inner(12), "hello               ");
  EXPECT_EQ(attr(60, 16), 160);
  EXPECT_EQ(inner(15), "Total step=      72 ");
}

TEST_F(PanelSong, TheWalkStopsAtBothEndsOfTheTrack) {
  press({"help", "up"});
  EXPECT_EQ(inner(2), " Top of track       ");
  EXPECT_EQ(List.curp, get_topcurd(0));
  EXPECT_EQ(Tonty, 0u);
  for (int i = 0; i < 10; ++i) press("down");
  EXPECT_EQ(List.curp, end_of_track(0));
  EXPECT_EQ(inner(2), " 128   0     0    24");
  for (int r = 3; r <= 10; ++r) EXPECT_EQ(inner(r), "  fd EOT            ") << r;
  EXPECT_EQ(inner(11), std::string(20, ' '));
  press("down");
  EXPECT_EQ(List.curp, end_of_track(0));
  EXPECT_EQ(Tonty, 96u);
}

TEST_F(PanelSong, HelpAgainHidesThePanelAndWidensTheScore) {
  press({"help", "help"});
  EXPECT_EQ(S_window, -2);
  EXPECT_EQ(Width, 144);
  for (int r = 4; r <= 24; ++r) EXPECT_EQ(row(r - 1).substr(58), std::string(22, ' ')) << r;
  EXPECT_EQ(pixel(600, 72), C_line);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(PanelSong, ShowingKeepsTheCursorOnTheNarrowerPage) {
  cursor_at(0, 96);
  EXPECT_EQ(Top, 0u);
  press("help");
  EXPECT_EQ(Width, 96);
  EXPECT_EQ(Top, 96u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(PanelSong, TheListFollowsTheScoreCursor) {
  press({"help", "right"});
  EXPECT_EQ(List.item, 1);
  press("shift+rolldown");
  press("shift+rollup");
  EXPECT_EQ(List.curp, end_of_track(0));
  EXPECT_EQ(inner(3), "  fd EOT            ");
  // Without the panel, left and right move the score cursor and bring the
  // list cursor and its first column along.
  press({"help", "left"});
  EXPECT_EQ(List.curp, Curd);
  EXPECT_EQ(List.item, 0);
  EXPECT_EQ(Tonty, 72u);
}

}  // namespace
}  // namespace stepstaff::test
