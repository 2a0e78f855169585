// The start screen and the test song's first page in each colour scheme,
// pixel for pixel against the pictures in tests/score/golden/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "score_screens.h"
#include "support/golden.h"
#include "support/png_read.h"

namespace stepstaff::test {
namespace {


std::string golden_name(const char* page, int scheme) {
  return std::string(page) + "-scheme" + std::to_string(scheme) + ".png";
}

class GoldenPage : public ScoreTest {
 public:
  void draw_start(int scheme) { draw_start_screen(scheme); }
  void draw_song(int scheme) {
    build_test_song(*this);
    std::strcpy(Name, "test song");
    draw_start_screen(scheme);
    draw_page();
  }
};

TEST_F(GoldenPage, EachPageInEachColourSchemeLooksAsItsGolden) {
  struct Page {
    const char* name;
    void (GoldenPage::*draw)(int scheme);
  };
  const Page pages[] = {
      {"start", &GoldenPage::draw_start},
      {"test-song", &GoldenPage::draw_song},
  };
  for (const Page& page : pages)
    for (int scheme : {1, 2, 3}) {
      const std::string name = golden_name(page.name, scheme);
      SCOPED_TRACE(name);
      TearDown();
      SetUp();
      (this->*page.draw)(scheme);
      EXPECT_TRUE(matches_golden("score/golden/" + name, composed_screen()));
    }
}

TEST_F(GoldenPage, OnePixelChangedOnTheStaffFailsTheCheckAndLeavesThePicture) {
  const char* update = std::getenv("STEPSTAFF_UPDATE_GOLDEN");
  if (update && std::strcmp(update, "1") == 0) GTEST_SKIP() << "would write the changed page as the golden";
  draw_song(2);
  const int x = 300, y = 37 + 40;  // inside track 0's staff
  const uint32_t before = composed_screen().argb[size_t(y) * platform::kScreenWidth + x];
  // The next palette number whose colour differs from the pixel's.
  uint8_t c = platform::display().pixel(x, y);
  auto image = composed_screen();
  for (int tries = 0; tries < 16 && image.argb[size_t(y) * image.width + x] == before; ++tries) {
    c = static_cast<uint8_t>((c + 1) & 15);
    platform::display().set_pixel(x, y, c);
    image = composed_screen();
  }
  ASSERT_NE(image.argb[size_t(y) * image.width + x], before);
  const std::string name = golden_name("test-song", 2);
  namespace fs = std::filesystem;
  const fs::path actual = fs::path(golden_output_dir()) / "one-pixel-changed.actual.png";
  std::error_code ec;
  fs::remove(actual, ec);

  // The change is found against the golden, so it must be there.
  ASSERT_TRUE(fs::exists(fs::path(STEPSTAFF_SOURCE_DIR) / "tests/score/golden" / name));
  ::testing::AssertionResult r = matches_golden("score/golden/" + name, image, "one-pixel-changed");
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("1 pixels differ"), std::string::npos) << r.message();
  RgbaImage written;
  ASSERT_TRUE(read_png(actual.string(), &written));
  EXPECT_EQ(written.rgb(x, y), image.argb[size_t(y) * image.width + x] & 0xFFFFFF);
  fs::remove(actual, ec);
}

}  // namespace
}  // namespace stepstaff::test
