#include "files/smf_events.h"

namespace stepstaff {

namespace {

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

}  // namespace

bool scan_track(const uint8_t* p, const uint8_t* end, uint8_t& status, TrackScan& scan,
                std::string& err, StopCheck stop) {
  uint64_t time = 0;
  for (unsigned count = 0; p < end; ++count) {
    uint32_t delta;
    if (!read_vlq(p, end, delta, err)) return false;
    time += delta;
    if ((count & 63) == 0 && stop && stop()) break;
    if (!need(p, end, 1, err)) return false;
    SmfEvent e;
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
      e.kind = SmfKind::Meta;
      e.status = 0xFF;
      e.data = p;
      p += e.len;
    } else if (b == 0xF0 || b == 0xF7) {
      ++p;
      if (!read_vlq(p, end, e.len, err) || !need(p, end, e.len, err)) return false;
      e.kind = SmfKind::Exclusive;
      e.status = b;
      e.data = p;
      p += e.len;
    } else if (b == 0xF4 || b == 0xF5) {
      if (!need(p, end, 3, err) || !data_bytes(p + 1, 2, err)) return false;
      e.kind = SmfKind::Repeat;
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
      if (type == 0x80) e.kind = SmfKind::NoteOff;
      else if (type == 0x90 && e.d2 == 0) e.kind = e.d1 == 0 ? SmfKind::Rest : SmfKind::NoteOff;
      else if (type == 0x90) e.kind = SmfKind::NoteOn;
      else e.kind = SmfKind::Channel;
      scan.had_channel = true;
      scan.last_channel = status & 0x0F;
    }
    if (e.kind != SmfKind::Skip) scan.events.push_back(e);
  }
  scan.end_time = time;
  return true;
}

}  // namespace stepstaff
