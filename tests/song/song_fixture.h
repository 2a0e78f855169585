// A small song block for each test, with helpers to fill tracks with literal
// record bytes and to look at them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "song/record.h"
#include "song/track.h"

namespace stepstaff::test {

using Bytes = std::vector<uint8_t>;

class SongTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(4096); }
  void TearDown() override {
    reset_pointer_fixers();
    No_room_report = nullptr;
  }

  void reset(long size) {
    ASSERT_TRUE(init_song_block(size));
    reset_pointer_fixers();
    No_room_report = nullptr;
  }

  // Appends the bytes at the end of track ch.
  void append(int ch, const Bytes& bytes) {
    ASSERT_TRUE(insert_bytes(track_fd(ch), bytes.data(), static_cast<long>(bytes.size())));
  }

  static uint8_t* track_fd(int ch) { return get_topcurd(ch + 1) - 1; }

  static Bytes track_bytes(int ch) {
    return Bytes(get_topcurd(ch), track_fd(ch));
  }

  static Bytes whole_block() { return Bytes(CURD_TOP, CURD_TOP + Buffer_size); }
};

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace stepstaff::test
