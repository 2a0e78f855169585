// The main loop run over a script of keys, for dialogs opened from it, with
// the MIDI board in use so that what they send can be read back.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "midi/midi_driver.h"
#include "screen/mouse_driver.h"

namespace stepstaff::test {

class DialogLoop : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    connect_board();
  }
  void TearDown() override {
    Mousef = -2;
    Instrument = -2;
    EditorTest::TearDown();
  }
  void run(const std::string& lines) { run_script(lines); }
  // Calls look at ms from now while the script runs.
  void run_and_look(const std::string& lines, uint64_t ms, std::function<void()> look) {
    sim().schedule(sim().now_us() + ms * 1000, std::move(look));
    run(lines);
  }
  std::vector<uint8_t> sent() {
    std::vector<uint8_t> out;
    for (const auto& b : sim().midi_log()) out.push_back(b.byte);
    return out;
  }
  void use_mouse() {
    ASSERT_EQ(INIT_MOUSE(), -1);
    Mousef = 1;
  }
  // Script lines for each word: "down right" gives "key down\nkey right\n".
  static std::string keys(const std::string& words) {
    std::string out, w;
    for (char c : words + " ") {
      if (c != ' ') {
        w += c;
      } else if (!w.empty()) {
        out += "key " + w + "\n";
        w.clear();
      }
    }
    return out;
  }
  static std::string repeat(const std::string& word, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += word + " ";
    return out;
  }
  // True when no text of the dialog with this word is left in the score's rows.
  bool gone(const std::string& word) const {
    for (int r = 2; r < 24; ++r)
      if (row(r).find(word) != std::string::npos) return false;
    return true;
  }
};

}  // namespace stepstaff::test
