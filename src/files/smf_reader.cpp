#include "files/smf_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/smf_writer.h"
#include "platform/irq.h"
#include "song/track.h"

namespace stepstaff {

namespace {

enum class Kind : uint8_t { NoteOn, NoteOff, Rest, Channel, Meta, Exclusive, Repeat, Skip };

struct Event {
  uint64_t time = 0;
  Kind kind = Kind::Skip;
  uint8_t status = 0;  // channel status, or F0/F7/F4/F5/FF
  uint8_t d1 = 0, d2 = 0;  // data bytes; the meta type in d1
  const uint8_t* data = nullptr;  // exclusive and meta data
  uint32_t len = 0;
};

// A variable-length quantity of at most four bytes that ends inside the data.
bool read_vlq(const uint8_t*& p, const uint8_t* end, uint32_t& v, std::string& err) {
  v = 0;
  for (int i = 0; i < 4; ++i) {
    if (p >= end) {
      err = "a number runs past the end of its track";
      return false;
    }
    uint8_t b = *p++;
    v = (v << 7) | (b & 0x7F);
    if (!(b & 0x80)) return true;
  }
  err = "a variable-length number does not end";
  return false;
}

bool need(const uint8_t* p, const uint8_t* end, uint64_t n, std::string& err) {
  if (static_cast<uint64_t>(end - p) >= n) return true;
  err = "an event runs past the end of its track";
  return false;
}

bool data_bytes(const uint8_t* p, int n, std::string& err) {
  for (int i = 0; i < n; ++i)
    if (p[i] & 0x80) {
      err = "a status byte stands where a data byte belongs";
      return false;
    }
  return true;
}

int channel_data_count(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// Bytes after a system common or real-time status that a file should not hold.
int system_data_count(uint8_t status) {
  switch (status) {
    case 0xF1: case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}

struct Scan {
  std::vector<Event> events;
  uint64_t end_time = 0;
  bool had_channel = false;
  uint8_t last_channel = 0;
};

// Splits a track chunk into events with absolute times, up to its end of
// track event (or the chunk's end, or a stop request).
bool scan_track(const uint8_t* p, const uint8_t* end, uint8_t& status, Scan& scan,
                std::string& err, StopCheck stop) {
  uint64_t time = 0;
  for (unsigned count = 0; p < end; ++count) {
    uint32_t delta;
    if (!read_vlq(p, end, delta, err)) return false;
    time += delta;
    if ((count & 63) == 0 && stop && stop()) break;
    if (!need(p, end, 1, err)) return false;
    Event e;
    e.time = time;
    uint8_t b = *p;
    if (b == 0xFF) {
      if (!need(p, end, 2, err)) return false;
      e.d1 = p[1];
      p += 2;
      if (!read_vlq(p, end, e.len, err) || !need(p, end, e.len, err)) return false;
      if (e.d1 == 0x2F) {
        scan.end_time = time;
        return true;
      }
      e.kind = Kind::Meta;
      e.status = 0xFF;
      e.data = p;
      p += e.len;
    } else if (b == 0xF0 || b == 0xF7) {
      ++p;
      if (!read_vlq(p, end, e.len, err) || !need(p, end, e.len, err)) return false;
      e.kind = Kind::Exclusive;
      e.status = b;
      e.data = p;
      p += e.len;
    } else if (b == 0xF4 || b == 0xF5) {
      if (!need(p, end, 3, err) || !data_bytes(p + 1, 2, err)) return false;
      e.kind = Kind::Repeat;
      e.status = b;
      e.d1 = p[1];
      e.d2 = p[2];
      p += 3;
    } else if (b > 0xF0) {
      int n = system_data_count(b);
      if (!need(p, end, 1 + n, err) || !data_bytes(p + 1, n, err)) return false;
      p += 1 + n;  // not a song event: only its time counts
    } else {
      if (b & 0x80) {
        status = b;
        ++p;
      } else if (status == 0) {
        err = "a data byte has no running status";
        return false;
      }
      int n = channel_data_count(status);
      if (!need(p, end, n, err) || !data_bytes(p, n, err)) return false;
      e.status = status;
      e.d1 = p[0];
      e.d2 = n == 2 ? p[1] : 0;
      p += n;
      uint8_t type = status & 0xF0;
      if (type == 0x80) e.kind = Kind::NoteOff;
      else if (type == 0x90 && e.d2 == 0) e.kind = e.d1 == 0 ? Kind::Rest : Kind::NoteOff;
      else if (type == 0x90) e.kind = Kind::NoteOn;
      else e.kind = Kind::Channel;
      scan.had_channel = true;
      scan.last_channel = status & 0x0F;
    }
    if (e.kind != Kind::Skip) scan.events.push_back(e);
  }
  scan.end_time = time;
  return true;
}

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool makes_record(Kind k) { return k != Kind::NoteOff && k != Kind::Skip; }

// Ends of notes by pitch, as event indices in order. A rest (note 0 at
// velocity 0) also ends a sounding note 0.
struct NoteEnds {
  std::array<std::vector<uint32_t>, 128> at;
  explicit NoteEnds(const std::vector<Event>& ev) {
    for (uint32_t i = 0; i < ev.size(); ++i)
      if (ev[i].kind == Kind::NoteOff || ev[i].kind == Kind::Rest) at[ev[i].d1 & 0x7F].push_back(i);
  }
  // The time of the n-th end (0 first) of pitch after event i, or -1.
  int64_t after(const std::vector<Event>& ev, uint32_t i, uint8_t pitch, int n) const {
    const auto& v = at[pitch & 0x7F];
    auto it = std::upper_bound(v.begin(), v.end(), i);
    it += std::min<long>(n, v.end() - it);
    return it == v.end() ? -1 : static_cast<int64_t>(ev[*it].time);
  }
};

uint64_t gate_of(const std::vector<Event>& ev, const NoteEnds& ends, uint32_t i, uint64_t step,
                 uint64_t end_time) {
  const Event& e = ev[i];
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
bool put_block(Bytes& out, const Event& e, std::string& err) {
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

void copy_text(char* dst, size_t size, const Event& e) {
  size_t n = std::min<size_t>(e.len, size - 1);
  std::memcpy(dst, e.data, n);
  dst[n] = 0;
}

void meta_effects(const Event& e, int track, LoadedSong& song) {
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

bool put_record(Bytes& out, const std::vector<Event>& ev, const NoteEnds& ends, uint32_t i,
                uint64_t step, uint64_t end_time, int track, LoadedSong& song, std::string& err) {
  const Event& e = ev[i];
  switch (e.kind) {
    case Kind::NoteOn: {
      uint64_t gate = gate_of(ev, ends, i, step, end_time);
      if (gate > kMaxGate) {
        gate = kMaxGate;
        ++song.shortened;
      }
      out.push_back(e.d1);
      out.push_back(e.d2);
      put_gate(out, static_cast<uint16_t>(gate));
      break;
    }
    case Kind::Rest: out.insert(out.end(), {0x80, 0x00, 0x00}); break;
    case Kind::Channel: out.insert(out.end(), {static_cast<uint8_t>(e.status & 0xF0), e.d1, e.d2}); break;
    case Kind::Repeat: out.insert(out.end(), {e.status, e.d1, e.d2}); break;
    case Kind::Meta: meta_effects(e, track, song); [[fallthrough]];
    case Kind::Exclusive:
      if (!put_block(out, e, err)) return false;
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
             LoadedSong& song, std::string& err, StopCheck stop) {
  Scan scan;
  if (!scan_track(ptr, ptr + len, status, scan, err, stop)) return false;
  const std::vector<Event>& ev = scan.events;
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
    if (!put_record(out, ev, ends, recs[r], step, scan.end_time, track, song, err)) return false;
    if (out.size() >= static_cast<size_t>(kMaxTrackBytes)) break;
  }
  if (out.size() >= static_cast<size_t>(kMaxTrackBytes)) {
    err = "a track holds more than a song track can";
    return false;
  }
  song.tch[track] = scan.had_channel ? scan.last_channel : track;
  return true;
}

bool std2song(const uint8_t* data, size_t n, long song_room, LoadedSong& song, std::string& err,
              StopCheck stop, Progress progress) {
  long h = find_header(data, n);
  if (h < 0) {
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
  song.division = division;
  at += hlen;

  uint8_t status = 0;
  long total = 0;
  song.tracks_read = 0;
  for (int t = 0; t < 16; ++t) {
    song.track[t].clear();
    song.track_text[t][0] = 0;
    song.tch[t] = t;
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
    if (!std2stm(song.track[t], data + start, len, t, status, song, err, stop)) return false;
    total += static_cast<long>(song.track[t].size());
    if (total > song_room) {
      err = "the song does not fit in the song block";
      return false;
    }
    song.tracks_read = t + 1;
    at = start + len;
  }
  return true;
}

LoadedSong current_settings() {
  LoadedSong s;
  s.division = Division;
  s.tempo = Tempo;
  s.beat = Beat;
  s.rith = Rith;
  s.code = Code;
  for (int t = 0; t < 16; ++t) s.tch[t] = TCH[t];
  return s;
}

void commit_song(const LoadedSong& song) {
  platform::IrqGuard lock;
  init_buffer();
  uint8_t* p = CURD_TOP;
  for (int t = 0; t < 16; ++t) {
    const Bytes& tr = song.track[t];
    if (!tr.empty()) std::memcpy(p, tr.data(), tr.size());
    p += tr.size();
    *p++ = 0xFD;
    Data_width[t] = static_cast<uint16_t>(tr.size());
    TCH[t] = song.tch[t];
    std::memcpy(Track_text[t], song.track_text[t], kTrackTextSize);
  }
  *p = 0xFE;
  Division = song.division;
  Tempo = song.tempo;
  Beat = song.beat;
  Rith = song.rith;
  Code = song.code;
  std::memcpy(Name, song.name, kNameSize);
  Ch = 0;
  Curd = CURD_TOP;
  Tonty = 0;
  Cp = CurdPos{CURD_TOP, 0};
  S_marker = E_marker = CURD_TOP;
}

}  // namespace stepstaff
