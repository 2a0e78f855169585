#include "files/smf_writer.h"

#include <iterator>

#include "files/note_off_list.h"
#include "song/record.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

// Writes one track's events; time is in ticks from the track's start.
class TrackWriter {
 public:
  TrackWriter(Bytes& out, int c) : out_(out), note_on_(static_cast<uint8_t>(0x90 + c)), c_(c) {}

  void record(const uint8_t* p, long size) {
    uint8_t b = p[0];
    if (b < 0x80) {
      note_status();
      out_.insert(out_.end(), {p[0], p[1]});
      add_list(b, time_ + gt_of(p));
    } else if (b == 0x80) {
      note_status();
      out_.insert(out_.end(), {0x00, 0x00});
    } else if (b == 0xA0 || b == 0xB0 || b == 0xE0) {
      status(static_cast<uint8_t>((b & 0xF0) + c_));
      out_.insert(out_.end(), {p[1], p[2]});
    } else if (b == 0xC0 || b == 0xD0) {
      status(static_cast<uint8_t>((b & 0xF0) + c_));
      out_.push_back(p[1]);
    } else if (b == 0xF4 || b == 0xF5) {
      status(b);
      out_.insert(out_.end(), {p[1], p[2]});
    } else if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
      head(p, size);
    }
    time_ += static_cast<uint32_t>(st_of(p));
    while (check_list(time_) == 0) note_off();
  }

  void finish() {
    bool any = list_head() != nullptr;
    if (any) {
      // Every pending note-off lies past the track's end.
      delta();
      out_.insert(out_.end(), std::begin(kTrackEndMark), std::end(kTrackEndMark));
      running_ = 0xFF;
    }
    while (list_head()) note_off();
    set_deltime(out_, any ? 0 : time_ - last_);
    write_eot(out_);
  }

 private:
  void delta() {
    set_deltime(out_, time_ - last_);
    last_ = time_;
  }
  void status(uint8_t s) {
    delta();
    out_.push_back(s);
    running_ = s;
  }
  void note_status() {
    delta();
    if (running_ != note_on_) out_.push_back(note_on_);
    running_ = note_on_;
  }

  // Exclusive and meta heads go out as stored: status, (type,) length, data.
  void head(const uint8_t* p, long size) {
    int len = byte_of(p);
    int at = p[0] == 0xFF ? 2 : 1;
    int vlq = (p[at] & 0x80) ? 2 : 1;
    long n = at + vlq + len;
    if (n > size) return;                     // not a well-formed record
    if (p[0] == 0xFF && p[1] == 0x2F) return;  // the chunk's own end comes last
    delta();
    out_.insert(out_.end(), p, p + n);
    running_ = p[0];
  }

  void note_off() {
    const list* n = list_head();
    set_deltime(out_, n->tonty - last_);
    last_ = n->tonty;
    if (n->note == 0) {
      // Note 0 at velocity 0 under note-on status is how a rest is written, so
      // the note-off of note 0 is a true note-off.
      uint8_t off = static_cast<uint8_t>(0x80 + c_);
      out_.insert(out_.end(), {off, 0x00, 0x00});
      running_ = off;
    } else {
      if (running_ != note_on_) out_.push_back(note_on_);
      running_ = note_on_;
      out_.insert(out_.end(), {n->note, 0x00});
    }
    delete_list();
  }

  Bytes& out_;
  uint8_t note_on_;
  int c_;
  int running_ = -1;
  uint32_t time_ = 0;
  uint32_t last_ = 0;
};

}  // namespace

void set_deltime(Bytes& out, uint32_t st) {
  uint8_t b[5];
  int n = 0;
  b[n++] = st & 0x7F;
  while (st >>= 7) b[n++] = static_cast<uint8_t>(0x80 | (st & 0x7F));
  while (n) out.push_back(b[--n]);
}

void write_MThd(Bytes& out, int division) {
  out.insert(out.end(), {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 16});
  out.push_back(static_cast<uint8_t>(division >> 8));
  out.push_back(static_cast<uint8_t>(division));
}

void write_MTrk(Bytes& out) { out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0}); }

void write_eot(Bytes& out) { out.insert(out.end(), {0xFF, 0x2F, 0x00}); }

int file_channel(int track, int tch) { return tch >= 0 && tch <= 15 ? tch : track & 15; }

void write_track(Bytes& out, const uint8_t* records, long width, int c) {
  write_MTrk(out);
  size_t start = out.size();
  init_list();
  TrackWriter w(out, c);
  const uint8_t* end = records + width;
  for (const uint8_t* p = records; p < end && *p != kEndOfTrack;) {
    long size = size_of(p);
    if (size <= 0 || p + size > end) break;  // never read past the track
    w.record(p, size);
    p += size;
  }
  w.finish();
  init_list();
  // The length field takes all four bytes: a track with many notes may pass
  // 65,535 bytes of file data.
  uint32_t len = static_cast<uint32_t>(out.size() - start);
  for (int i = 0; i < 4; ++i) out[start - 4 + i] = static_cast<uint8_t>(len >> (24 - 8 * i));
}

Bytes smf_image(const Bytes& track0_head) {
  Bytes out;
  out.reserve(static_cast<size_t>(used_bytes()) * 2 + 256);
  write_MThd(out, Division);
  for (int t = 0; t < 16; ++t) {
    const uint8_t* top = get_topcurd(t);
    int c = file_channel(t, TCH[t]);
    if (t == 0 && !track0_head.empty()) {
      Bytes joined(track0_head);
      joined.insert(joined.end(), top, top + Data_width[0]);
      write_track(out, joined.data(), static_cast<long>(joined.size()), c);
    } else {
      write_track(out, top, Data_width[t], c);
    }
  }
  return out;
}

}  // namespace stepstaff
