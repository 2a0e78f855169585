#include "files/smf_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/smf_events.h"
#include "files/smf_writer.h"
#include "song/track.h"

namespace stepstaff {

namespace {

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool makes_record(SmfKind k) { return k != SmfKind::NoteOff && k != SmfKind::Skip; }

// Ends of notes by pitch, as event indices in order. A rest (note 0 at
// velocity 0) also ends a sounding note 0.
struct NoteEnds {
  std::array<std::vector<uint32_t>, 128> at;
  explicit NoteEnds(const std::vector<SmfEvent>& ev) {
    for (uint32_t i = 0; i < ev.size(); ++i)
      if (ev[i].kind == SmfKind::NoteOff || ev[i].kind == SmfKind::Rest) at[ev[i].d1 & 0x7F].push_back(i);
  }
  // The time of the n-th end (0 first) of pitch after event i, or -1.
  int64_t after(const std::vector<SmfEvent>& ev, uint32_t i, uint8_t pitch, int n) const {
    const auto& v = at[pitch & 0x7F];
    auto it = std::upper_bound(v.begin(), v.end(), i);
    it += std::min<long>(n, v.end() - it);
    return it == v.end() ? -1 : static_cast<int64_t>(ev[*it].time);
  }
};

uint64_t gate_of(const std::vector<SmfEvent>& ev, const NoteEnds& ends, uint32_t i, uint64_t step,
                 uint64_t end_time) {
  const SmfEvent& e = ev[i];
  int64_t first = ends.after(ev, i, e.d1, 0);
  if (first < 0) return end_time - e.time;
  uint64_t gate = static_cast<uint64_t>(first) - e.time;
  if (gate == 1) {
    // An overlapping note of the same pitch whose first end is the previous
    // note's: its own end is the next one, when that lies within its step.
    int64_t second = ends.after(ev, i, e.d1, 1);
    if (second >= 0 && static_cast<uint64_t>(second) - e.time <= step)
      gate = static_cast<uint64_t>(second) - e.time;
  }
  return gate;
}

void put_gate(Bytes& out, uint16_t gt) {
  if (gt < 128) {
    out.push_back(static_cast<uint8_t>(gt));
  } else {
    out.push_back(static_cast<uint8_t>(0x80 | (gt >> 7)));
    out.push_back(static_cast<uint8_t>(gt & 0x7F));
  }
}

// Exclusive and meta records: the head in its shortest form, the back-link
// trailer, the step.
bool put_block(Bytes& out, const SmfEvent& e, std::string& err) {
  size_t start = out.size();
  out.push_back(e.status);
  if (e.status == 0xFF) out.push_back(e.d1);
  if (e.len > 16382) {
    err = "an exclusive or meta event is too long for the song";
    return false;
  }
  set_deltime(out, e.len);
  out.insert(out.end(), e.data, e.data + e.len);
  size_t d = out.size() - start;
  if (d > 16383) {
    err = "an exclusive or meta event is too long for the song";
    return false;
  }
  out.push_back(e.status);
  put_gate(out, static_cast<uint16_t>(d));
  out.push_back(0x00);
  return true;
}

void copy_text(char* dst, size_t size, const SmfEvent& e) {
  size_t n = std::min<size_t>(e.len, size - 1);
  std::memcpy(dst, e.data, n);
  dst[n] = 0;
}

void meta_effects(const SmfEvent& e, int track, SongSettings& song) {
  const uint8_t* d = e.data;
  switch (e.d1) {
    case 0x01: copy_text(song.name, sizeof song.name, e); break;
    case 0x03: copy_text(song.track_text[track], sizeof song.track_text[track], e); break;
    case 0x51:
      if (e.len >= 3) {
        uint32_t t = (uint32_t{d[0]} << 16) | (uint32_t{d[1]} << 8) | d[2];
        if (t > 0) song.tempo = t;  // a zero tempo would stop the clock
      }
      break;
    case 0x58:
      if (e.len >= 2 && d[0] > 0) {  // a bar of no beats has no length
        int nn = d[0];
        if (d[1] == 1) {
          song.beat = nn * 12;
        } else if (d[1] == 2) {
          song.beat = nn * 6;
          if (nn <= 4) song.rith = nn;  // 5/4 and up have no kind of their own
        } else if (d[1] == 3) {
          song.beat = nn * 3;
          if (nn == 3) song.rith = 5;
          else if (nn == 6) song.rith = 6;
          else if (nn == 12) song.rith = 7;
        }
      }
      break;
    case 0x59:
      if (e.len >= 1) {
        int sf = static_cast<int8_t>(d[0]);
        // Only up to five sharps or flats have a key of their own.
        if (sf >= 0 && sf <= 5) song.code = sf + 1;
        else if (sf >= -5 && sf < 0) song.code = 6 - sf;
      }
      break;
  }
}

bool put_record(Bytes& out, const std::vector<SmfEvent>& ev, const NoteEnds& ends, uint32_t i,
                uint64_t step, uint64_t end_time, int track, SmfRead& read) {
  const SmfEvent& e = ev[i];
  switch (e.kind) {
    case SmfKind::NoteOn: {
      uint64_t gate = gate_of(ev, ends, i, step, end_time);
      if (gate > kMaxGate) {
        gate = kMaxGate;
        ++read.shortened;
      }
      out.push_back(e.d1);
      out.push_back(e.d2);
      put_gate(out, static_cast<uint16_t>(gate));
      break;
    }
    case SmfKind::Rest: out.insert(out.end(), {0x80, 0x00, 0x00}); break;
    case SmfKind::Channel: out.insert(out.end(), {static_cast<uint8_t>(e.status & 0xF0), e.d1, e.d2}); break;
    case SmfKind::Repeat: out.insert(out.end(), {e.status, e.d1, e.d2}); break;
    case SmfKind::Meta: meta_effects(e, track, read.song.settings); [[fallthrough]];
    case SmfKind::Exclusive:
      if (!put_block(out, e, read.reason)) return false;
      break;
    default: return true;
  }
  set_deltime(out, static_cast<uint32_t>(step));
  return true;
}

}  // namespace

long find_header(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < 10000 && i + 4 <= n; ++i)
    if (std::memcmp(data + i, "MThd", 4) == 0) return static_cast<long>(i);
  return -1;
}

long find_track(const uint8_t* data, size_t n, size_t at) {
  for (size_t i = at; i < at + 4 && i + 4 <= n; ++i)
    if (std::memcmp(data + i, "MTrk", 4) == 0) return static_cast<long>(i);
  return -1;
}

bool std2stm(Bytes& out, const uint8_t* ptr, size_t len, int track, uint8_t& status,
             SmfRead& read, StopCheck stop) {
  std::string& err = read.reason;
  TrackScan scan;
  if (!scan_track(ptr, ptr + len, status, scan, err, stop)) return false;
  const std::vector<SmfEvent>& ev = scan.events;
  NoteEnds ends(ev);
  std::vector<uint32_t> recs;
  for (uint32_t i = 0; i < ev.size(); ++i)
    if (makes_record(ev[i].kind)) recs.push_back(i);

  out.clear();
  // A track that starts later than its first tick starts with a rest.
  uint64_t first = recs.empty() ? scan.end_time : ev[recs[0]].time;
  if (first > kMaxStep) {
    err = "a time step is too long for the song";
    return false;
  }
  if (first > 0) {
    out.insert(out.end(), {0x80, 0x00, 0x00});
    set_deltime(out, static_cast<uint32_t>(first));
  }
  for (size_t r = 0; r < recs.size(); ++r) {
    uint64_t next = r + 1 < recs.size() ? ev[recs[r + 1]].time : scan.end_time;
    uint64_t step = next - ev[recs[r]].time;
    if (step > kMaxStep) {
      err = "a time step is too long for the song";
      return false;
    }
    if (!put_record(out, ev, ends, recs[r], step, scan.end_time, track, read)) return false;
    if (out.size() >= static_cast<size_t>(kMaxTrackBytes)) break;
  }
  if (out.size() >= static_cast<size_t>(kMaxTrackBytes)) {
    err = "a track holds more than a song track can";
    return false;
  }
  read.song.settings.tch[track] = scan.had_channel ? scan.last_channel : track;
  return true;
}

namespace {

bool read_song(const uint8_t* data, size_t n, long song_room, SmfRead& read, StopCheck stop,
               Progress progress) {
  std::string& err = read.reason;
  SongSnapshot& song = read.song;
  long h = find_header(data, n);
  if (h < 0) {
    read.error = SmfError::NoHeader;
    err = "can't find MThd";
    return false;
  }
  size_t at = static_cast<size_t>(h) + 8;
  if (at > n) {
    err = "the header runs past the end of the file";
    return false;
  }
  uint32_t hlen = be32(data + h + 4);
  if (hlen < 2 || hlen > n - at) {
    err = "the header runs past the end of the file";
    return false;
  }
  int division = (data[at + hlen - 2] << 8) | data[at + hlen - 1];
  if (division == 0 || division & 0x8000) {
    err = "its time base is not in ticks per quarter note";
    return false;
  }
  song.settings.division = division;
  at += hlen;

  uint8_t status = 0;
  long total = 0;
  read.tracks_read = 0;
  for (int t = 0; t < 16; ++t) {
    song.track[t].clear();
    song.settings.track_text[t][0] = 0;
    song.settings.tch[t] = t;
  }
  for (int t = 0; t < 16; ++t) {
    if (progress) progress(t);
    long c = find_track(data, n, at);
    if (c < 0) {
      // A file cut inside a chunk head is broken; anything else after the
      // last track chunk (another chunk, padding) ends the reading.
      size_t left = n > at ? n - at : 0;
      if (left > 0 && left < 8 && std::memcmp(data + at, "MTrk", std::min<size_t>(left, 4)) == 0) {
        err = "a track runs past the end of the file";
        return false;
      }
      break;  // the remaining tracks stay empty
    }
    size_t start = static_cast<size_t>(c) + 8;
    if (start > n) {
      err = "a track runs past the end of the file";
      return false;
    }
    uint32_t len = be32(data + c + 4);
    if (len > n - start) {
      err = "a track runs past the end of the file";
      return false;
    }
    if (!std2stm(song.track[t], data + start, len, t, status, read, stop)) return false;
    total += static_cast<long>(song.track[t].size());
    if (total > song_room) {
      read.error = SmfError::TooLarge;
      err = "the song does not fit in the song block";
      return false;
    }
    read.tracks_read = t + 1;
    at = start + len;
  }
  return true;
}

}  // namespace

bool std2song(const uint8_t* data, size_t n, long song_room, SmfRead& read, StopCheck stop,
              Progress progress) {
  read.error = SmfError::None;
  read.reason.clear();
  if (read_song(data, n, song_room, read, stop, progress)) return true;
  if (read.error == SmfError::None) read.error = SmfError::Broken;
  return false;
}

}  // namespace stepstaff
