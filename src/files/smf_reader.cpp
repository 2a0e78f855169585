#include "files/smf_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

#include "files/smf_events.h"
#include "files/smf_writer.h"
#include "song/meta_records.h"
#include "song/track.h"

namespace stepstaff {

namespace {

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t tempo_of(const SmfEvent& e) {
  const uint8_t* d = e.data;
  return e.len >= 3 ? (uint32_t{d[0]} << 16) | (uint32_t{d[1]} << 8) | d[2] : 0;
}

// A meta event of a fixed size given with another size: strict readers
// refuse a file that holds one, so it is not kept.
bool malformed_meta(const SmfEvent& e) {
  if (e.kind != SmfKind::Meta) return false;
  switch (e.d1) {
    case 0x00: return e.len != 0 && e.len != 2;  // sequence number
    case 0x20: case 0x21: return e.len != 1;     // channel and port prefix
    case 0x51: return e.len != 3;
    case 0x54: return e.len != 5;                // SMPTE offset
    case 0x58: return e.len != 4;
    case 0x59: return e.len != 2;
    default: return false;
  }
}

// A tempo of 0 would send the rest of the song at once: such an event is
// dropped, its time kept in the step before it.
bool makes_record(const SmfEvent& e) {
  if (e.kind == SmfKind::NoteOff || e.kind == SmfKind::Skip || malformed_meta(e)) return false;
  return !(e.kind == SmfKind::Meta && e.d1 == 0x51 && tempo_of(e) == 0);
}

bool is_channel_event(const SmfEvent& e) {
  return e.kind == SmfKind::NoteOn || e.kind == SmfKind::NoteOff || e.kind == SmfKind::Rest ||
         e.kind == SmfKind::Channel;
}

// Tempo, time and key signature: the records a save puts at the top.
bool is_setup_event(const SmfEvent& e) {
  return e.kind == SmfKind::Meta && (e.d1 == 0x51 || e.d1 == 0x58 || e.d1 == 0x59);
}

// The gate of every note-on, by pairing each end of a pitch with the oldest
// note of that pitch still sounding. A legato note ends a tick after the next
// note of its pitch starts, so the first end after that note is the older
// one's. An end that follows, at the same time, a note started then ends that
// note (a gate of 0). A rest (note 0 at velocity 0) also ends a sounding note
// 0. Notes never ended run to the end of the track.
std::vector<uint64_t> note_gates(const std::vector<SmfEvent>& ev, uint64_t end_time) {
  std::vector<uint64_t> gate(ev.size(), 0);
  std::array<std::deque<uint32_t>, 128> open;
  for (uint32_t i = 0; i < ev.size(); ++i) {
    const SmfEvent& e = ev[i];
    auto& q = open[e.d1 & 0x7F];
    if (e.kind == SmfKind::NoteOn) {
      q.push_back(i);
    } else if ((e.kind == SmfKind::NoteOff || e.kind == SmfKind::Rest) && !q.empty()) {
      uint32_t on = ev[q.back()].time == e.time ? q.back() : q.front();
      gate[on] = e.time - ev[on].time;
      if (on == q.back() && ev[q.back()].time == e.time) q.pop_back();
      else q.pop_front();
    }
  }
  for (auto& q : open)
    for (uint32_t on : q) gate[on] = end_time - ev[on].time;
  return gate;
}

// The writer's mark of a track's end when notes sound past it: the time of
// the mark is the track's length in steps; it makes no record.
bool is_end_mark(const SmfEvent& e) {
  return e.kind == SmfKind::Meta && e.d1 == kTrackEndMark[1] && e.len == kTrackEndMark[2] &&
         std::equal(e.data, e.data + e.len, kTrackEndMark + 3);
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
      // The song starts at the tempo in force at its first tick; later
      // changes are played where they stand.
      if (tempo_of(e) > 0 && e.time == 0) song.tempo = tempo_of(e);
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

bool put_record(Bytes& out, const std::vector<SmfEvent>& ev, const std::vector<uint64_t>& gates,
                uint32_t i, uint64_t step, int track, SmfRead& read) {
  const SmfEvent& e = ev[i];
  switch (e.kind) {
    case SmfKind::NoteOn: {
      uint64_t gate = gates[i];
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

namespace {

// The track's events of one channel (all channel events when channel is -1),
// with the track's meta, exclusive and repeat events when `others` is set.
// A note-off then ends only a note of its own channel.
bool convert_events(Bytes& out, const TrackScan& scan, int track, int channel, bool others,
                    SmfRead& read) {
  std::string& err = read.reason;
  const std::vector<SmfEvent>& all = scan.events;
  uint64_t end_time = scan.end_time;
  // The writer's end mark is the last record-making event of its track.
  long mark = -1;
  for (long i = static_cast<long>(all.size()) - 1; i >= 0; --i) {
    if (!makes_record(all[i])) continue;
    if (is_end_mark(all[i])) {
      mark = i;
      end_time = all[i].time;
    }
    break;
  }
  std::vector<SmfEvent> ev;
  for (long i = 0; i < static_cast<long>(all.size()); ++i) {
    const SmfEvent& e = all[i];
    if (i == mark) continue;
    bool keep = is_channel_event(e) ? channel < 0 || (e.status & 0x0F) == channel : others;
    if (keep) ev.push_back(e);
  }
  std::vector<uint32_t> recs;
  for (uint32_t i = 0; i < ev.size(); ++i)
    if (makes_record(ev[i])) recs.push_back(i);
  std::vector<uint64_t> gates = note_gates(ev, end_time);

  out.clear();
  // A track that starts later than its first tick starts with a rest.
  uint64_t first = recs.empty() ? end_time : ev[recs[0]].time;
  if (first > kMaxStep) {
    err = "a time step is too long for the song";
    return false;
  }
  if (first > 0) {
    out.insert(out.end(), {0x80, 0x00, 0x00});
    set_deltime(out, static_cast<uint32_t>(first));
  }
  size_t setup = 0;  // bytes of the set-up records that open the track
  bool in_setup = track == 0 && first == 0;
  for (size_t r = 0; r < recs.size(); ++r) {
    uint64_t next = r + 1 < recs.size() ? ev[recs[r + 1]].time : end_time;
    uint64_t step = next - ev[recs[r]].time;
    if (step > kMaxStep) {
      err = "a time step is too long for the song";
      return false;
    }
    if (!put_record(out, ev, gates, recs[r], step, track, read)) return false;
    in_setup = in_setup && step == 0 && is_setup_event(ev[recs[r]]);
    if (in_setup) setup = out.size();
    // The set-up records may be taken out of the track (std2song), so they
    // do not count against its room.
    if (out.size() - setup >= static_cast<size_t>(kMaxTrackBytes)) break;
  }
  if (out.size() - setup >= static_cast<size_t>(kMaxTrackBytes)) {
    err = "a track holds more than a song track can";
    return false;
  }
  if (track == 0) read.setup_bytes = setup;
  return true;
}

// The channels of a track's channel events, in the order they first occur.
std::vector<int> channels_of(const TrackScan& scan) {
  std::vector<int> ch;
  for (const SmfEvent& e : scan.events)
    if (is_channel_event(e) && std::find(ch.begin(), ch.end(), e.status & 0x0F) == ch.end())
      ch.push_back(e.status & 0x0F);
  return ch;
}

int count_malformed(const TrackScan& scan) {
  return static_cast<int>(std::count_if(scan.events.begin(), scan.events.end(), malformed_meta));
}

}  // namespace

bool std2stm(Bytes& out, const uint8_t* ptr, size_t len, int track, uint8_t& status,
             SmfRead& read, StopCheck stop) {
  TrackScan scan;
  if (!scan_track(ptr, ptr + len, status, scan, read.reason, stop)) return false;
  read.malformed += count_malformed(scan);
  if (!convert_events(out, scan, track, -1, true, read)) return false;
  read.song.settings.tch[track] = scan.had_channel ? scan.last_channel : track;
  return true;
}

namespace {

uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A channel of a track that holds several, waiting for a track of its own.
struct SplitChannel {
  size_t scan;  // index into the kept scans
  int channel;
};

// Converts one track chunk into song track t; its channels after the first
// wait in `split` for free tracks. last_channel carries the channel of the
// last channel message read, which a track without any takes.
bool read_track(const uint8_t* p, uint32_t len, int t, uint8_t& status, int& last_channel,
                std::vector<TrackScan>& scans, std::vector<SplitChannel>& split, SmfRead& read,
                StopCheck stop) {
  TrackScan scan;
  if (!scan_track(p, p + len, status, scan, read.reason, stop)) return false;
  read.malformed += count_malformed(scan);
  std::vector<int> ch = channels_of(scan);
  int first = ch.size() > 1 ? ch[0] : -1;
  if (!convert_events(read.song.track[t], scan, t, first, true, read)) return false;
  if (scan.had_channel) {
    read.song.settings.tch[t] = ch.size() > 1 ? ch[0] : scan.last_channel;
    last_channel = scan.last_channel;
  } else {
    read.song.settings.tch[t] = last_channel >= 0 ? last_channel : t;
  }
  if (ch.size() > 1) {
    scans.push_back(std::move(scan));
    for (size_t i = 1; i < ch.size(); ++i) split.push_back({scans.size() - 1, ch[i]});
  }
  return true;
}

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
  if (hlen > n - at) {
    err = "the header runs past the end of the file";
    return false;
  }
  if (hlen < 6) {
    err = "its header is too short";
    return false;
  }
  read.format = be16(data + at);
  int ntrks = be16(data + at + 2);
  int division = be16(data + at + 4);
  if (division == 0 || division & 0x8000) {
    err = "its time base is not in ticks per quarter note";
    return false;
  }
  song.settings.division = division;
  // What the file does not give is the standard's: 120 bpm, 4/4, C major.
  song.settings.tempo = 500000;
  song.settings.beat = 24;
  song.settings.rith = 4;
  song.settings.code = 1;
  at += hlen;

  uint8_t status = 0;
  int last_channel = -1;
  std::vector<TrackScan> scans;
  std::vector<SplitChannel> split;
  read.tracks_read = 0;
  read.tracks_left = 0;
  for (int t = 0; t < 16; ++t) {
    song.track[t].clear();
    song.settings.track_text[t][0] = 0;
    song.settings.tch[t] = t;
  }
  for (int found = 0; found < ntrks;) {
    if (found < 16 && progress) progress(found);
    long c = find_track(data, n, at);
    size_t head = c >= 0 ? static_cast<size_t>(c) : at;
    if (head + 8 > n) {
      err = "it holds fewer tracks than its header says";
      if (head < n) err = "a track runs past the end of the file";
      return false;
    }
    uint32_t len = be32(data + head + 4);
    size_t start = head + 8;
    if (len > n - start) {
      err = "a track runs past the end of the file";
      return false;
    }
    at = start + len;
    if (c < 0) continue;  // a chunk of another kind is skipped by its length
    if (found < 16) {
      if (!read_track(data + start, len, found, status, last_channel, scans, split, read, stop))
        return false;
      read.tracks_read = found + 1;
    } else {
      ++read.tracks_left;
    }
    ++found;
  }
  // The channels split off take the tracks the file leaves empty.
  int free_track = read.tracks_read;
  read.tracks_split = 0;
  for (const SplitChannel& s : split) {
    if (free_track >= 16) {
      read.channels_left.push_back(s.channel);
      continue;
    }
    if (!convert_events(song.track[free_track], scans[s.scan], free_track, s.channel, false, read))
      return false;
    song.settings.tch[free_track] = s.channel;
    ++free_track;
    ++read.tracks_split;
  }
  long total = 0;
  for (const Bytes& t : song.track) total += static_cast<long>(t.size());
  if (total - static_cast<long>(read.setup_bytes) > song_room) {
    read.error = SmfError::TooLarge;
    err = "the song does not fit in the song block";
    return false;
  }
  // Set-up records the song has no room for are kept beside it; a save
  // writes them again where they were.
  Bytes& t0 = song.track[0];
  if (t0.size() >= static_cast<size_t>(kMaxTrackBytes) || total > song_room) {
    song.setup.assign(t0.begin(), t0.begin() + static_cast<long>(read.setup_bytes));
    t0.erase(t0.begin(), t0.begin() + static_cast<long>(read.setup_bytes));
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
