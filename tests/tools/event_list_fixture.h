// The editor on the simulated machine with keys pressed through its loop,
// and the event list panel's text cells read back.
#pragma once
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "platform/display.h"
#include "tools/event_list.h"

namespace stepstaff::test {

class EventListTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    reset_event_list();
  }
  // Presses the keys ("help", "shift+up", "1") one after another through the
  // main loop, each taken by the pass that sees it.
  void press(const std::vector<std::string>& keys) {
    uint64_t t = sim().now_us();
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(sim().schedule_keys(t + 10'000 + i * 300'000, keys[i]));
    uint64_t end = t + 10'000 + keys.size() * 300'000 + 300'000;
    sim().schedule(end + 1'000'000, [] {});
    while (sim().now_us() < end) loop_pass();
  }
  void press(const char* key) { press(std::vector<std::string>{key}); }
  // Row (1-based) inside the panel's frame: 20 cells from screen column 60.
  std::string inner(int r) const { return row(3 + r).substr(59, 20); }
  static uint8_t attr(int col, int row) { return platform::display().text[row - 1][col - 1].attr; }
  static uint8_t pixel(int x, int y) { return platform::display().pixel(x, y); }
};

}  // namespace stepstaff::test
