#include "dense_song.h"

#include <algorithm>
#include <random>

#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff::bench {

namespace {

// Room for the longest song asked of us: 16 full tracks.
constexpr long kBlockBytes = 16 * (kMaxTrackBytes + 1) + 16;

struct TrackBuilder {
  std::vector<uint8_t> bytes;
  void note(uint8_t pitch, uint8_t level, uint16_t gate, int32_t step) {
    ONP r;
    r.note = pitch;
    r.level = level;
    r.gt = gate;
    r.st = step;
    uint8_t out[8];
    int n = encode_onp(r, out);
    bytes.insert(bytes.end(), out, out + n);
  }
  void tempo(uint32_t t) {
    const uint8_t data[3] = {uint8_t(t >> 16), uint8_t(t >> 8), uint8_t(t)};
    uint8_t out[16];
    int n = encode_meta(0x51, data, 3, 0, out);
    bytes.insert(bytes.end(), out, out + n);
  }
};

// One track: positions of one note or a two-note chord until the end.
void build_track(int ch, uint32_t total, std::mt19937& rng, TrackBuilder& tb,
                 std::vector<ExpectedEvent>& ev) {
  auto pick = [&](int lo, int hi) { return static_cast<int>(lo + rng() % uint32_t(hi - lo + 1)); };
  const uint8_t on = static_cast<uint8_t>(0x90 + ch);
  if (ch == 0) tb.tempo(kDenseTempo);
  uint32_t t = 0;
  while (t < total) {
    // Mostly ordinary steps, now and then a run of a few ticks.
    int step = rng() % 16 == 0 ? pick(2, 8) : pick(24, 127);
    int notes = rng() % 4 == 0 ? 2 : 1;
    int first = pick(36, 96);
    for (int i = 0; i < notes; ++i) {
      // Pitch 0 marks a free voice slot, so the song keeps well above it.
      uint8_t pitch = static_cast<uint8_t>(i == 0 ? first : 36 + (first - 36 + pick(1, 60)) % 61);
      uint8_t level = static_cast<uint8_t>(pick(1, 127));
      uint16_t gate = static_cast<uint16_t>(pick(1, step - 1));
      tb.note(pitch, level, gate, i + 1 == notes ? step : 0);
      ev.push_back({t, on, pitch, level});
      ev.push_back({t + gate, on, pitch, 0});
    }
    t += static_cast<uint32_t>(step);
  }
}

}  // namespace

double tick_ns() { return kDenseTempo * 1000.0 / kDenseDivision; }

bool make_dense_song(double seconds, uint32_t seed, DenseSong* song, std::string* error) {
  if (!init_song_block(kBlockBytes)) {
    *error = "no memory for the song block";
    return false;
  }
  reset_song_info();
  Division = kDenseDivision;
  Tempo = kDenseTempo;
  song->ticks = static_cast<uint32_t>(seconds * 1e9 / tick_ns());
  song->events.clear();
  std::mt19937 rng(seed);
  for (int ch = 0; ch < 16; ++ch) {
    TrackBuilder tb;
    build_track(ch, song->ticks, rng, tb, song->events);
    if (!insert_bytes(get_topcurd(ch) + Data_width[ch], tb.bytes.data(), static_cast<long>(tb.bytes.size()))) {
      *error = "track " + std::to_string(ch + 1) + " does not fit (" + std::to_string(tb.bytes.size()) +
               " bytes): ask for a shorter song";
      return false;
    }
  }
  std::stable_sort(song->events.begin(), song->events.end(),
                   [](const ExpectedEvent& a, const ExpectedEvent& b) { return a.tick < b.tick; });
  song->bytes = used_bytes();
  return true;
}

}  // namespace stepstaff::bench
