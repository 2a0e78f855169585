// The song block itself: its allocation, the room left in it, and the one
// primitive that opens and closes room (data_move) with the pointers that
// must follow a move.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/irq.h"
#include "song/edit_history.h"
#include "song/track.h"

namespace stepstaff {

uint8_t* CURD_TOP = nullptr;
long Buffer_size = 0;
uint16_t Data_width[16];
int Ch = 0;
uint8_t* Curd = nullptr;
uint32_t Tonty = 0;
CurdPos Cp;
uint8_t* S_marker = nullptr;
uint8_t* E_marker = nullptr;
std::vector<uint8_t> Setup_records;
void (*No_room_report)() = nullptr;

namespace {

std::unique_ptr<uint8_t[]> Block;
std::vector<PointerFixer> Fixers;

constexpr long kEmptySongBytes = 17;

// By index: a fixer may add or remove fixers while it runs.
void call_fixers(uint8_t* pos, long delta) {
  for (size_t i = 0; i < Fixers.size(); ++i) Fixers[i](pos, delta);
}

// Markers: a record inserted exactly at the start of the marked area stays
// outside it (the start moves with its record), one inserted exactly at the
// end stays outside too (the end does not move).
void markers_after_opening(uint8_t* pos, long n) {
  if (S_marker && S_marker >= pos) S_marker += n;
  if (E_marker && E_marker > pos) E_marker += n;
}

// A marker inside the removed stretch goes to its end, which is pos after
// the move; left where it was it would point before pos, into other records.
void marker_after_closing(uint8_t*& m, uint8_t* pos, long n) {
  if (!m || m <= pos) return;
  m = m >= pos + n ? m - n : pos;
}

}  // namespace

bool init_song_block(long size) {
  if (size < kEmptySongBytes) size = kEmptySongBytes;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]());
  if (!block) return false;
  {
    platform::IrqGuard lock;
    Block = std::move(block);
    CURD_TOP = Block.get();
    Buffer_size = size;
  }
  history_forget();
  init_buffer();
  return true;
}

void free_song_block() {
  history_forget();
  platform::IrqGuard lock;
  Block.reset();
  CURD_TOP = Curd = S_marker = E_marker = nullptr;
  Cp = CurdPos{};
  Buffer_size = 0;
  for (auto& w : Data_width) w = 0;
}

void init_buffer() {
  if (!CURD_TOP) {
    init_song_block(kDefaultSongBlock);
    return;
  }
  platform::IrqGuard lock;
  std::memset(CURD_TOP, 0xFD, 16);
  CURD_TOP[16] = 0xFE;
  for (auto& w : Data_width) w = 0;
  Ch = 0;
  Curd = S_marker = E_marker = CURD_TOP;
  Tonty = 0;
  Cp = CurdPos{CURD_TOP, 0};
}

long used_bytes() {
  long n = kEmptySongBytes;
  for (uint16_t w : Data_width) n += w;
  return n;
}

long free_bytes() { return Buffer_size - used_bytes(); }

uint8_t* get_topcurd(int ch) {
  if (ch < 0) ch = 0;
  if (ch > 16) ch = 16;
  uint8_t* p = CURD_TOP;
  for (int i = 0; i < ch; ++i) p += Data_width[i] + 1;
  return p;
}

uint8_t* song_end() { return get_topcurd(16); }

uint8_t* end_of_track(int ch) { return get_topcurd(ch + 1) - 1; }

int track_of(const uint8_t* curd) {
  const uint8_t* next = CURD_TOP;
  for (int k = 0; k < 16; ++k) {
    next += Data_width[k] + 1;
    if (next > curd) return k;
  }
  return 15;
}

void report_no_room() {
  if (No_room_report) No_room_report();
}

namespace {

// While set-up records are being put in, the room kept for them is theirs.
bool Setting_up = false;

bool fits(int ch, long n) {
  long keep = Setting_up ? 0 : kSetUpRecordBytes;
  long track_keep = ch == 0 ? keep : 0;
  return ch >= 0 && ch <= 15 && n >= 0 && n + keep <= free_bytes() &&
         Data_width[ch] + n + 1 + track_keep <= kMaxTrackBytes;
}

// Where room can be opened: from the block's start up to the last 0xFD.
bool insertion_point(const uint8_t* curd) {
  return CURD_TOP && curd >= CURD_TOP && curd < song_end();
}

}  // namespace

bool room_for(int ch, long n) {
  if (fits(ch, n)) return true;
  report_no_room();
  return false;
}

bool data_move(uint8_t* curd, int byte) {
  if (!insertion_point(curd)) return false;
  // Only the main loop changes the widths, so the room can be checked before
  // the lock is taken, and the user told without holding up the handlers.
  if (byte > 0 && !room_for(track_of(curd), byte)) return false;
  platform::IrqGuard lock;
  uint8_t* fe = song_end();
  uint8_t* end = fe + 1;  // the byte after 0xFE
  if (byte == 0) return true;
  if (byte > 0) {
    markers_after_opening(curd, byte);
    std::memmove(curd + byte, curd, end - curd);
  } else {
    long n = -static_cast<long>(byte);
    if (n > fe - curd) return false;  // the end of song stays
    marker_after_closing(S_marker, curd, n);
    marker_after_closing(E_marker, curd, n);
    std::memmove(curd, curd + n, end - (curd + n));
  }
  call_fixers(curd, byte);
  return true;
}

bool insert_bytes(uint8_t* curd, const uint8_t* bytes, long n) {
  if (n <= 0) return n == 0;
  if (!insertion_point(curd)) return false;
  int k = track_of(curd);
  if (!room_for(k, n)) return false;
  platform::IrqGuard lock;
  if (!data_move(curd, static_cast<int>(n))) return false;
  Data_width[k] = static_cast<uint16_t>(Data_width[k] + n);
  std::memcpy(curd, bytes, n);
  return true;
}

bool replace_bytes(uint8_t* pos, long old_n, const uint8_t* bytes, long new_n) {
  if (!CURD_TOP || pos < CURD_TOP || old_n < 0 || new_n < 0) return false;
  platform::IrqGuard lock;
  uint8_t* fe = song_end();
  uint8_t* end = fe + 1;
  if (pos > fe || old_n > fe - pos) return false;
  if ((end - CURD_TOP) - old_n + new_n > Buffer_size) return false;
  std::memmove(pos + new_n, pos + old_n, end - (pos + old_n));
  if (new_n > 0) std::memcpy(pos, bytes, new_n);
  if (old_n > 0) {
    marker_after_closing(S_marker, pos, old_n);
    marker_after_closing(E_marker, pos, old_n);
    call_fixers(pos, -old_n);
  }
  if (new_n > 0) {
    markers_after_opening(pos, new_n);
    call_fixers(pos, new_n);
  }
  return true;
}

bool write_data(uint8_t* curd, uint8_t data) { return insert_bytes(curd, &data, 1); }

bool insert_set_up_records(const uint8_t* bytes, long n) {
  if (!CURD_TOP) return false;
  Setting_up = true;
  bool ok = fits(0, n) && insert_bytes(get_topcurd(0), bytes, n);
  Setting_up = false;
  return ok;
}

void add_pointer_fixer(PointerFixer fixer) {
  if (!fixer) return;
  platform::IrqGuard lock;
  if (std::find(Fixers.begin(), Fixers.end(), fixer) == Fixers.end()) Fixers.push_back(fixer);
}

void remove_pointer_fixer(PointerFixer fixer) {
  platform::IrqGuard lock;
  Fixers.erase(std::remove(Fixers.begin(), Fixers.end(), fixer), Fixers.end());
}

void reset_pointer_fixers() {
  platform::IrqGuard lock;
  Fixers.clear();
}

void follow_move(uint8_t*& p, uint8_t* pos, long delta) {
  if (!p) return;
  if (delta >= 0) {
    if (p >= pos) p += delta;
    return;
  }
  long n = -delta;
  if (p >= pos + n)
    p -= n;
  else if (p > pos)
    p = pos;
}

}  // namespace stepstaff
