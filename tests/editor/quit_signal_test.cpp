// SIGTERM, SIGINT and SIGHUP end the whole program as GRPH+Q does, whatever
// it is doing when the signal comes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "support/working_folder.h"
#include "editor/startup.h"
#include "midi/midi_driver.h"
#include "platform/machine.h"
#include "screen/window.h"
#include "song/track.h"

namespace stepstaff::test {
namespace {

// A quit from inside a dialog ends the process with the dialog's save
// buffers still taken. Here the test process lives on, so they are kept
// reachable rather than reported as leaks.
std::vector<void*>* const Save_buffers = new std::vector<void*>;  // outlives the leak check
void* kept_save_buffer(std::size_t bytes) {
  void* p = std::malloc(bytes);
  Save_buffers->push_back(p);
  return p;
}

struct Moment {
  const char* name;
  const char* script;  // what the program is doing at 4 s
  int sig;
};

class QuitSignal : public EditorTest, public ::testing::WithParamInterface<Moment> {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    folder_.emplace();
    dir_ = folder_->path();
    set_save_allocator(kept_save_buffer);
  }
  void TearDown() override {
    set_save_allocator(nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) signal(sig, SIG_DFL);
    folder_.reset();
    platform::set_quit_handler(nullptr);
    EditorTest::TearDown();
  }
  int run_main() {
    char name[] = "stepstaff";
    char* argv[] = {name, nullptr};
    try {
      stepstaff::main(1, argv);
    } catch (const platform::SimExit& e) {
      return e.code;
    }
    return -1;
  }
  std::optional<WorkingFolder> folder_;
  std::filesystem::path dir_;
};

TEST_P(QuitSignal, EndsTheProgramAsGrphQDoes) {
  script(GetParam().script);
  const int sig = GetParam().sig;
  sim().schedule(4'000'000, [sig] { raise(sig); });
  sim().schedule(60'000'000, [] {});  // a program that ignored it would wait on
  EXPECT_EQ(run_main(), 0);
  EXPECT_LT(sim().now_us(), 4'500'000u);
  EXPECT_EQ(row(0).rfind("1 2 3 4 5 6 7 8 9 10 11 ", 0), 0u) << row(0);
  EXPECT_EQ(CURD_TOP, nullptr);
  // The board was closed, and playing notes were silenced on every channel.
  EXPECT_FALSE(sim().board().is_open());
  if (std::string(GetParam().name) == "WhilePlaying") {
    std::vector<uint8_t> out;
    for (const auto& b : sim().midi_log()) out.push_back(b.byte);
    for (int ch = 0; ch < 16; ++ch) {
      const std::vector<uint8_t> off{uint8_t(0xB0 + ch), 123, 0};
      EXPECT_NE(std::search(out.begin(), out.end(), off.begin(), off.end()), out.end()) << ch;
    }
  }
}

const Moment kMoments[] = {
    {"InTheStartUpSelector", "", SIGTERM},
    {"InTheEditor", "wait 2000\nkey esc\n", SIGINT},
    {"WhileADialogWaits", "wait 2000\nkey esc\nwait 500\nkey grph+j\n", SIGHUP},
    {"WhileWaitingForTheShiftKey", "wait 2000\nkey esc\nwait 500\nkey grph+o\nwait 500\nmidi 3C\n", SIGTERM},
    {"WhilePlaying", "wait 2000\nkey esc\nwait 500\nkey f6\n", SIGTERM},
};
INSTANTIATE_TEST_SUITE_P(Signals, QuitSignal, ::testing::ValuesIn(kMoments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stepstaff::test
