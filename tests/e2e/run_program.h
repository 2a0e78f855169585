// Runs the built program on the simulated machine with a script, in a
// directory of its own, and reads back what it left there.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace stepstaff::test {

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the same test from other build trees,
    // going on at the same time, out of this directory.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("stepstaff_e2e_") + info->test_suite_name() + "_" + info->name() + "_" +
            std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // STEPSTAFF_E2E_KEEP=DIR keeps what each test left (screens, text, MIDI
    // logs, files) in DIR/SUITE.TEST, so two builds' runs can be compared.
    if (const char* keep = std::getenv("STEPSTAFF_E2E_KEEP"); keep && *keep) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::filesystem::path to =
          std::filesystem::path(keep) / (std::string(info->test_suite_name()) + "." + info->name());
      std::filesystem::remove_all(to);
      std::filesystem::create_directories(to.parent_path());
      std::filesystem::copy(dir_, to, std::filesystem::copy_options::recursive);
    }
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }

  // Runs the program with the script and arguments (and environment
  // settings, "NAME=VALUE ..."); returns its exit code.
  int run(const std::string& script, const std::string& args = "", const std::string& env = "") {
    write_file("script.txt", script);
    std::string cmd = "cd '" + dir_.string() + "' && " + env + " STEPSTAFF_SCRIPT=script.txt '" +
                      std::string(STEPSTAFF_BINARY) + "' " + args + " >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string read_file(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_ / name); }
  // Line r (0-based) of a text capture.
  std::string text_row(const std::string& name, int r) const {
    std::istringstream in(read_file(name));
    std::string line;
    for (int i = 0; i <= r && std::getline(in, line); ++i) {
    }
    return line;
  }

  std::filesystem::path dir_;
};

}  // namespace stepstaff::test
