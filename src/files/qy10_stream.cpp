#include "files/qy10_stream.h"

#include <algorithm>

#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

constexpr int kQy10Division = 24;

void put_length(uint32_t length, std::vector<uint8_t>& out) {
  if (length < 16) {
    out.push_back(uint8_t(0xC0 + length));
  } else {
    out.push_back(uint8_t(0xD0 + ((length / 128) & 0x0F)));
    out.push_back(uint8_t(length % 128));
  }
}

// A wait longer than one field holds is sent as several waits.
void put_wait(uint64_t t, std::vector<uint8_t>& out) {
  do {
    uint32_t w = uint32_t(std::min<uint64_t>(t, kQy10MaxWait));
    if (w >= 32) {
      out.push_back(uint8_t(0xA0 + ((w / 128) & 0x1F)));
      out.push_back(uint8_t(w % 128));
    } else {
      out.push_back(uint8_t(0x80 + w));
    }
    t -= w;
  } while (t > 0);
}

// One record's event; false when the record gives none (a control on a
// time position that goes on).
bool put_event(const uint8_t* curd, int division, std::vector<uint8_t>& out, int& notes_limited) {
  const uint8_t s = *curd;
  const bool timed = st_of(curd) != 0;
  if (s <= 0x80) {
    uint32_t length = uint32_t(uint64_t(gt_of(curd)) * kQy10Division / uint64_t(division));
    if (length > uint32_t(kQy10MaxLength)) {
      length = kQy10MaxLength;
      ++notes_limited;
    }
    put_length(length, out);
    out.push_back(s == 0x80 ? 0x40 : s);
    out.push_back(s == 0x80 ? 0 : curd[1]);
    return true;
  }
  if ((s & 0xF0) == 0xC0 || (s & 0xF0) == 0xE0) {
    out.push_back((s & 0xF0) == 0xC0 ? qy10::kProgram : qy10::kBend);
    out.push_back((s & 0xF0) == 0xC0 ? curd[1] : curd[2]);
    if (timed) out.push_back(qy10::kNoEvent);
    return true;
  }
  if (!timed) return false;
  out.push_back(qy10::kNoEvent);
  return true;
}

}  // namespace

bool qy10_track_events(const uint8_t* curd, int division, size_t max, std::vector<uint8_t>& out,
                       int& notes_limited) {
  if (division <= 0) division = kQy10Division;
  const size_t start = out.size();
  uint64_t r = 0;  // what the last wait left over, in song ticks x 24
  for (; *curd != kEndOfTrack; curd += size_of(curd)) {
    if (out.size() - start > max) return false;
    if (!put_event(curd, division, out, notes_limited)) continue;
    if (uint64_t s = uint64_t(st_of(curd)); s != 0) {
      uint64_t v = s * kQy10Division + r;
      r = v % uint64_t(division);
      put_wait(v / uint64_t(division), out);
    }
  }
  return true;
}

Qy10Stream make_qy10_stream() {
  Qy10Stream s;
  std::vector<uint8_t> track;
  for (int t = 0; t < 16 && int(s.sent.size() + s.left_out.size()) < kQy10Tracks; ++t) {
    if (Data_width[t] == 0 || TCH[t] == 255) continue;
    if (!s.left_out.empty()) {
      s.left_out.push_back(t);
      continue;
    }
    track.assign({qy10::kTrackStart, uint8_t(s.sent.size())});
    int limited = 0;
    bool whole = qy10_track_events(get_topcurd(t), Division, kQy10TrackBytes - 2, track, limited);
    track.push_back(qy10::kTrackEnd);
    // Room is kept for the stream's end mark.
    if (s.bytes.size() + track.size() + 1 > kQy10StreamBytes) {
      s.left_out.push_back(t);
      continue;
    }
    s.bytes.insert(s.bytes.end(), track.begin(), track.end());
    s.sent.push_back(t);
    s.notes_limited += limited;
    if (!whole) s.cut.push_back(t);
  }
  s.bytes.push_back(qy10::kStreamEnd);
  return s;
}

}  // namespace stepstaff
