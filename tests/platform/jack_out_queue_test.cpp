// The board's outgoing queue on JACK, period by period.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/jack_out_queue.h"

namespace stepstaff::test {
using namespace platform;
namespace {

constexpr uint32_t kFrames = 256;
constexpr uint32_t kSecond = 48'000;  // the longest a message waits, in frames
constexpr uint32_t kF0 = 0xFFFFF000u;  // the frame clock wraps during the tests

// Period n of a steady server.
CycleClock period(int n) {
  return {kF0 + n * kFrames, 7'000'000'000 + n * 5333ULL, 7'000'000'000 + (n + 1) * 5333ULL, kFrames};
}

// A period's buffer that keeps what is written, with room for `room` bytes.
class FakePort : public PeriodPort {
 public:
  explicit FakePort(size_t room = 1024) : room_(room) {}
  uint8_t* reserve(uint32_t frame, size_t size) override {
    if (size > room_ || (!events.empty() && frame < events.back().first)) return nullptr;
    room_ -= size;
    events.push_back({frame, std::vector<uint8_t>(size)});
    return events.back().second.data();
  }
  size_t max_event_size() override { return 1024; }
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> events;

 private:
  size_t room_;
};

// A note due at frame `from_f0` of the frame clock from kF0.
void push_note(OutQueue& q, int64_t from_f0, uint8_t note) {
  const uint8_t msg[3] = {0x90, note, 0x40};
  ASSERT_TRUE(q.push(kF0 + static_cast<uint32_t>(from_f0), msg));
}

std::vector<uint8_t> notes_of(const FakePort& p) {
  std::vector<uint8_t> out;
  for (const auto& e : p.events) out.push_back(e.second[1]);
  return out;
}

TEST(JackOutQueue, EachMessageGoesOnePeriodLaterAtItsOwnFrameInOrder) {
  OutQueue q;
  ASSERT_TRUE(q.ok());
  push_note(q, 256, 60);  // frame 0 of period 1
  push_note(q, 384, 61);  // frame 128
  push_note(q, 384, 62);  // the same frame, after it
  push_note(q, 514, 63);  // period 2's
  FakePort first;
  q.drain(period(1), kSecond, first);
  ASSERT_EQ(first.events.size(), 3u);
  EXPECT_EQ(first.events[0].first, 0u);
  EXPECT_EQ(first.events[1].first, 128u);
  EXPECT_EQ(first.events[2].first, 128u);
  EXPECT_EQ(notes_of(first), (std::vector<uint8_t>{60, 61, 62}));
  FakePort second;
  q.drain(period(2), kSecond, second);
  EXPECT_EQ(notes_of(second), (std::vector<uint8_t>{63}));
  EXPECT_EQ(second.events[0].first, 2u);
}

// libjack's frame clock for other threads, which the board once stamped
// with, could run far ahead of the server's after an xrun: a message stamped
// with it stood at the head of the queue for as long as it was ahead, and
// every message behind it waited.
TEST(JackOutQueue, AStampFarAheadOfTheServerHoldsNothingBehindIt) {
  const int64_t ahead[] = {2 * 48'000, 226 * 48'000, 0x7FFFFFFF};  // frames past period 1's start
  for (int64_t a : ahead) {
    OutQueue q;
    push_note(q, 256 + a, 50);
    push_note(q, 300, 51);
    push_note(q, 400, 52);
    FakePort p;
    q.drain(period(1), kSecond, p);
    EXPECT_EQ(notes_of(p), (std::vector<uint8_t>{50, 51, 52})) << "stamped " << a << " frames ahead";
  }
}

TEST(JackOutQueue, LateMessagesGoAtThePeriodsStartAndAFullPeriodLeavesTheRest) {
  OutQueue q;
  push_note(q, -500, 40);  // late
  push_note(q, 0, 41);     // late
  push_note(q, 260, 42);
  const std::vector<uint8_t> too_long(2000, 0xF0);
  ASSERT_TRUE(q.push(kF0 + 270, too_long));  // more than a period holds: dropped
  push_note(q, 280, 43);
  FakePort small(6);  // two notes' room
  q.drain(period(1), kSecond, small);
  EXPECT_EQ(notes_of(small), (std::vector<uint8_t>{40, 41}));
  EXPECT_EQ(small.events[0].first, 0u);
  EXPECT_EQ(small.events[1].first, 0u);
  FakePort next;
  q.drain(period(2), kSecond, next);  // now late too
  EXPECT_EQ(notes_of(next), (std::vector<uint8_t>{42, 43}));
}

}  // namespace
}  // namespace stepstaff::test
