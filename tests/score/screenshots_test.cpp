// Pictures of the start screen in each colour scheme and of the test song.
// They are written to the test's temporary directory; with
// STEPSTAFF_WRITE_DOCS=1 in the environment also into docs/ of the source
// tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "score_screens.h"

namespace stepstaff::test {
namespace {

void save(const std::string& name) {
  ASSERT_TRUE(write_screen(::testing::TempDir() + name));
  const char* docs = std::getenv("STEPSTAFF_WRITE_DOCS");
  if (docs && std::strcmp(docs, "1") == 0) {
    ASSERT_TRUE(write_screen(std::string(STEPSTAFF_SOURCE_DIR) + "/docs/" + name));
  }
}

TEST_F(ScoreTest, ScreenshotsOfTheStartScreens) {
  for (int scheme : {1, 2, 3}) {
    TearDown();
    SetUp();
    draw_start_screen(scheme);
    save("start-scheme" + std::to_string(scheme) + ".png");
  }
}

TEST_F(ScoreTest, ScreenshotOfTheTestSong) {
  build_test_song(*this);
  std::strcpy(Name, "test song");
  draw_start_screen(2);
  draw_page();
  save("test-song.png");
}

}  // namespace
}  // namespace stepstaff::test
