// A byte that waits for its partner never stops the program from waiting:
// the run ends and the editor answers keys. Each run is cut off after a
// minute, so a program that spins fails instead of hanging the suite.
#include <string>

#include "e2e/run_program.h"

namespace stepstaff::test {
namespace {

struct Pending {
  const char* name;
  const char* script;  // leaves a MIDI byte waiting for its partner
};

class LoopWait : public ProgramRun, public ::testing::WithParamInterface<Pending> {
 protected:
  int run_bounded(const std::string& script) {
    write_file("script.txt", script);
    const std::string cmd = "cd '" + dir_.string() + "' && STEPSTAFF_SCRIPT=script.txt timeout 60 '" +
                            std::string(STEPSTAFF_BINARY) + "' >stdout.txt 2>stderr.txt";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_P(LoopWait, TheRunEndsAndTheEditorAnswersKeys) {
  const std::string script = std::string("wait 2000\nkey esc\nwait 300\n") + GetParam().script +
                             "wait 500\nkey grph+j\nwait 300\ntext t.txt\nkey esc\nwait 300\n";
  ASSERT_EQ(run_bounded(script), 0) << read_file("stderr.txt");
  bool prompt = false;
  for (int r = 0; r < 25; ++r) prompt = prompt || text_row("t.txt", r).find("phrase_jump") != std::string::npos;
  EXPECT_TRUE(prompt) << "GRPH+J opened its prompt";
}

const Pending kPending[] = {
    {"VelocityNotYetArrived", "midi 90 3C\n"},
    {"StrayDataByteAfterACompleteMessage", "midi 90 3C 40\nwait 100\nmidi 80 3C 00\nwait 100\nmidi 3E\n"},
    {"OneByteWhileTheShiftKeyIsAskedFor", "key grph+o\nwait 300\nmidi 3C\nwait 500\nkey esc\n"},
};
INSTANTIATE_TEST_SUITE_P(Sim, LoopWait, ::testing::ValuesIn(kPending),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace stepstaff::test
