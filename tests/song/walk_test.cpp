#include <gtest/gtest.h>

#include <random>

#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

// A record of a random kind with random data, steps and gates over their
// whole ranges; long records now and then with a back distance whose first
// byte reads as a status byte.
Bytes random_record(std::mt19937& rng) {
  auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % n); };
  uint32_t st = pick(4) == 0 ? pick(kMaxStep + 1) : pick(3) == 0 ? 0 : pick(200);
  Bytes out(16400 + 12);
  int n = 0;
  switch (pick(6)) {
    case 0:
      n = encode_onp(ONP{static_cast<uint8_t>(pick(129)), static_cast<uint8_t>(pick(128)),
                         static_cast<uint16_t>(pick(kMaxGate + 1)), static_cast<int32_t>(st), 0},
                     out.data());
      break;
    case 1: {
      static const uint8_t kinds[] = {0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF4, 0xF5};
      n = encode_onp(ONP{kinds[pick(7)], static_cast<uint8_t>(pick(128)), 0,
                         static_cast<int32_t>(st), 0},
                     out.data());
      out[2] = static_cast<uint8_t>(pick(128));
      break;
    }
    case 2:
    case 3: {
      int len = pick(3) == 0 ? 0x3800 + pick(0x700) : pick(300);
      Bytes data(len);
      for (auto& b : data) b = static_cast<uint8_t>(pick(256));
      n = pick(2) ? encode_meta(static_cast<uint8_t>(pick(128)), data.data(), len, st, out.data())
                  : encode_exclusive(pick(2) ? 0xF0 : 0xF7, data.data(), len, st, out.data());
      break;
    }
    default:
      n = encode_onp(ONP{60, 100, static_cast<uint16_t>(pick(300)), static_cast<int32_t>(st), 0},
                     out.data());
  }
  out.resize(n);
  return out;
}

TEST_F(SongTest, RandomTracksWalkTheSameForwardsAndBack) {
  reset(200000);
  std::mt19937 rng(12345);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    init_buffer();
    std::vector<long> starts;  // offsets of the records of track 1
    append(0, {60, 1, 1, 1});
    while (Data_width[1] < 30000) {
      Bytes rec = random_record(rng);
      starts.push_back(Data_width[1]);
      append(1, rec);
    }
    append(2, {60, 1, 1, 1});
    Ch = 1;
    uint8_t* top = get_topcurd(1);
    uint8_t* p = top;
    for (long s : starts) {
      ASSERT_EQ(p - top, s);
      p = inc_curd(p);
    }
    ASSERT_EQ(p, track_fd(1));
    for (size_t i = starts.size(); i-- > 0;) {
      p = dec_curd(p);
      ASSERT_EQ(p - top, starts[i]);
    }
    EXPECT_EQ(dec_curd(p), p);
  }
}

}  // namespace
}  // namespace stepstaff::test
