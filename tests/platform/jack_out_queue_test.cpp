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
constexpr uint64_t kPeriodUs = 5333;
constexpr uint64_t kT0 = 7'000'000'000;

// Period n of a steady server: its first frame is n * kFrames.
CycleClock period(int n) { return {kT0 + n * kPeriodUs, kT0 + (n + 1) * kPeriodUs, kFrames}; }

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

void push_note(OutQueue& q, uint64_t sent_us, uint8_t note) {
  const uint8_t msg[3] = {0x90, note, 0x40};
  ASSERT_TRUE(q.push(sent_us, msg));
}

std::vector<uint8_t> notes_of(const FakePort& p) {
  std::vector<uint8_t> out;
  for (const auto& e : p.events) out.push_back(e.second[1]);
  return out;
}

TEST(JackOutQueue, EachMessageGoesOnePeriodLaterAtItsOwnFrameInOrder) {
  OutQueue q;
  ASSERT_TRUE(q.ok());
  push_note(q, kT0 + 0, 60);            // as period 0 began: frame 0 of period 1
  push_note(q, kT0 + 2667, 61);         // mid-way: frame 128
  push_note(q, kT0 + 2667, 62);         // the same frame, after it
  push_note(q, kT0 + kPeriodUs + 10, 63);  // period 2's
  FakePort first;
  q.drain(period(1), first);
  ASSERT_EQ(first.events.size(), 3u);
  EXPECT_EQ(first.events[0].first, 0u);
  EXPECT_EQ(first.events[1].first, 128u);
  EXPECT_EQ(first.events[2].first, 128u);
  EXPECT_EQ(notes_of(first), (std::vector<uint8_t>{60, 61, 62}));
  FakePort second;
  q.drain(period(2), second);
  EXPECT_EQ(notes_of(second), (std::vector<uint8_t>{63}));
  EXPECT_EQ(second.events[0].first, 0u);
}

// libjack's frame clock for other threads, which the board once stamped
// with, could run far ahead of the server's after an xrun: a message stamped
// with it stood at the head of the queue for as long as it was ahead, and
// every message behind it waited.
TEST(JackOutQueue, AStampFarAheadOfTheServerHoldsNothingBehindIt) {
  const uint64_t ahead_us[] = {2'000'000, 226'000'000, 12ULL * 3600 * 1'000'000};
  for (uint64_t ahead : ahead_us) {
    OutQueue q;
    push_note(q, kT0 + ahead, 50);
    push_note(q, kT0 + 1000, 51);
    push_note(q, kT0 + 2000, 52);
    FakePort p;
    q.drain(period(1), p);
    EXPECT_EQ(notes_of(p), (std::vector<uint8_t>{50, 51, 52})) << "stamped " << ahead << " us ahead";
  }
}

TEST(JackOutQueue, LateMessagesGoAtThePeriodsStartAndAFullPeriodLeavesTheRest) {
  OutQueue q;
  push_note(q, kT0 - 3 * kPeriodUs, 40);  // late
  push_note(q, kT0 - 2 * kPeriodUs, 41);  // late
  push_note(q, kT0 + 100, 42);
  const std::vector<uint8_t> too_long(2000, 0xF0);
  ASSERT_TRUE(q.push(kT0 + 200, too_long));  // more than a period holds: dropped
  push_note(q, kT0 + 300, 43);
  FakePort small(6);  // two notes' room
  q.drain(period(1), small);
  EXPECT_EQ(notes_of(small), (std::vector<uint8_t>{40, 41}));
  EXPECT_EQ(small.events[0].first, 0u);
  EXPECT_EQ(small.events[1].first, 0u);
  FakePort next;
  q.drain(period(2), next);  // now late too
  EXPECT_EQ(notes_of(next), (std::vector<uint8_t>{42, 43}));
}

}  // namespace
}  // namespace stepstaff::test
