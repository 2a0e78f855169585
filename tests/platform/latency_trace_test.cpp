#include "platform/latency_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace stepstaff::test {
using namespace platform;
namespace {

class FeedDevice : public MidiDevice {
 public:
  bool open() override { return open_ = true; }
  void close() override { open_ = false; }
  bool is_open() const override { return open_; }
  void send(uint8_t b) override { sent.push_back(b); }
  void feed(uint8_t b) { deliver(b); }
  std::vector<uint8_t> sent;

 private:
  bool open_ = false;
};

class LatencyTrace : public ::testing::Test {
 protected:
  void TearDown() override {
    close_latency_trace();
    unsetenv("STEPSTAFF_TRACE");
    if (!path_.empty()) unlink(path_.c_str());
  }
  void trace_to_temp() {
    char name[] = "/tmp/stepstaff-trace-XXXXXX";
    close(mkstemp(name));
    path_ = name;
    setenv("STEPSTAFF_TRACE", name, 1);
  }
  std::vector<std::string> lines() {
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
      std::istringstream words(l);
      std::string kind, ns, value;
      words >> kind >> ns >> value;
      EXPECT_GT(std::stoll(ns), 0) << l;
      out.push_back(kind + " " + value);
    }
    return out;
  }
  std::string path_;
};

TEST_F(LatencyTrace, OffLeavesTheBoardAsItIs) {
  unsetenv("STEPSTAFF_TRACE");
  EXPECT_FALSE(open_latency_trace());
  auto board = std::make_unique<FeedDevice>();
  MidiDevice* raw = board.get();
  EXPECT_EQ(traced_board(std::move(board)).get(), raw);
  trace_frame(1);  // nothing to write to, and no harm
}

TEST_F(LatencyTrace, BytesInAndNewFramesAreStamped) {
  trace_to_temp();
  ASSERT_TRUE(open_latency_trace());
  auto inner = std::make_unique<FeedDevice>();
  FeedDevice* feed = inner.get();
  std::unique_ptr<MidiDevice> board = traced_board(std::move(inner));
  std::vector<uint8_t> got;
  board->set_receiver([&](uint8_t b) { got.push_back(b); });
  feed->feed(0x80);  // the program's line is still masked: traced, not taken
  board->set_masked(false);
  ASSERT_TRUE(board->open());
  EXPECT_TRUE(feed->is_open());
  feed->feed(0x90);
  feed->feed(0x3C);
  board->send(0xF8);
  trace_frame(42);
  close_latency_trace();
  EXPECT_EQ(got, (std::vector<uint8_t>{0x90, 0x3C}));
  EXPECT_EQ(feed->sent, std::vector<uint8_t>{0xF8});
  EXPECT_EQ(lines(), (std::vector<std::string>{"midi 80", "midi 90", "midi 3C", "frame 42"}));
}

TEST_F(LatencyTrace, AnUnwritableFileLeavesTheTraceOff) {
  setenv("STEPSTAFF_TRACE", "/nonexistent-dir/trace", 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(open_latency_trace());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the trace"), std::string::npos);
  EXPECT_FALSE(latency_trace_on());
}

}  // namespace
}  // namespace stepstaff::test
