#include "song/edit_history.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/irq.h"
#include "song/block_diff.h"
#include "song/song_info.h"
#include "song/song_snapshot.h"
#include "song/track.h"

namespace stepstaff {

void (*Marks_to_history)(std::vector<long>& out) = nullptr;
void (*Marks_from_history)(const std::vector<long>& in) = nullptr;
bool (*Edit_under_way)() = nullptr;

namespace {

constexpr const char* kUnnamed = "edit";

// One side of a step: what the song held there before or after it.
struct Side {
  std::vector<uint8_t> bytes;  // the changed stretch
  uint16_t widths[16];
  std::optional<SongSettings> settings;  // only when they changed
  std::vector<uint8_t> setup;
  std::vector<long> marks;
  SongCursor cursor;
};

struct Step {
  const char* name;
  long pos;  // where the stretch starts in the block
  Side before, after;

  size_t bytes() const {
    auto side = [](const Side& s) {
      return s.bytes.capacity() + s.setup.capacity() + s.marks.capacity() * sizeof(long);
    };
    return sizeof(Step) + side(before) + side(after);
  }
};

// The song as it stood after the last step. Tempo and the channels'
// programs are the playback tick's too (every tempo and program record
// sets them), so they are kept out of steps and are left as they are.
struct Shadow {
  const uint8_t* top = nullptr;  // the block it mirrors
  long block_size = 0;
  std::vector<uint8_t> block;
  uint16_t widths[16] = {};
  SongSettings settings;
  std::vector<uint8_t> setup;
  std::vector<long> marks;
  SongCursor cursor;  // where the editor stood when the song was last seen unchanged
};

Shadow S;
std::deque<Step> Steps;
size_t Done = 0;  // Steps[0, Done) can be undone, the rest redone
size_t Bytes = 0;
const char* Pending_name = kUnnamed;

bool under_way() { return Edit_under_way && Edit_under_way(); }

std::vector<long> marks_now() {
  std::vector<long> m;
  if (Marks_to_history) Marks_to_history(m);
  return m;
}

// The settings with the tick's values taken from live.
SongSettings song_part(const SongSettings& s, const SongSettings& live) {
  SongSettings out = s;
  out.tempo = live.tempo;
  std::copy(std::begin(live.pgm_no), std::end(live.pgm_no), std::begin(out.pgm_no));
  return out;
}

void take_song() {
  S.top = CURD_TOP;
  S.block_size = Buffer_size;
  {
    platform::IrqGuard lock;
    S.block.assign(CURD_TOP, CURD_TOP + used_bytes());
  }
  std::memcpy(S.widths, Data_width, sizeof S.widths);
  S.settings = Song_settings;
  S.setup = Setup_records;
  S.marks = marks_now();
  S.cursor = SongCursor::now();
}

void drop_redo() {
  while (Steps.size() > Done) {
    Bytes -= Steps.back().bytes();
    Steps.pop_back();
  }
}

void keep(Step&& step) {
  drop_redo();
  Bytes += step.bytes();
  Steps.push_back(std::move(step));
  while (Steps.size() > kHistorySteps || (Bytes > kHistoryBytes && Steps.size() > 1)) {
    Bytes -= Steps.front().bytes();
    Steps.pop_front();
  }
  Done = Steps.size();
}

void splice_shadow(long pos, long old_n, const std::vector<uint8_t>& bytes) {
  auto at = S.block.begin() + pos;
  S.block.erase(at, at + old_n);
  S.block.insert(S.block.begin() + pos, bytes.begin(), bytes.end());
}

// The song as it is now, as one side of a step; the stretch is filled in
// by the caller.
Side side_now(const SongSettings& settings, std::vector<long> marks) {
  Side side;
  std::memcpy(side.widths, Data_width, sizeof side.widths);
  side.settings = settings;
  side.setup = Setup_records;
  side.marks = std::move(marks);
  side.cursor = SongCursor::now();
  return side;
}

// The shadow's side of a step: what the song was.
Side side_was() {
  Side side;
  std::memcpy(side.widths, S.widths, sizeof side.widths);
  side.settings = S.settings;
  side.setup = S.setup;
  side.marks = S.marks;
  side.cursor = S.cursor;
  return side;
}

// Where the block differs from the shadow, and the block's changed bytes.
// The tick counts repeats down in the block itself: it is read under the
// lock.
bool block_differs(BlockChange& change, std::vector<uint8_t>& changed) {
  platform::IrqGuard lock;
  const BlockView was{S.block.data(), static_cast<long>(S.block.size()), S.widths};
  const BlockView now{CURD_TOP, used_bytes(), Data_width};
  if (!block_change(was, now, change)) return false;
  changed.assign(CURD_TOP + change.pos, CURD_TOP + change.now_end);
  return true;
}

// A change since the shadow becomes a step named name, and the shadow
// follows the song.
void commit(const char* name) {
  if (!CURD_TOP) return;
  if (S.top != CURD_TOP || S.block_size != Buffer_size) {
    history_clear();
    return;
  }
  BlockChange change;
  std::vector<uint8_t> changed;
  const bool block = block_differs(change, changed);
  const SongSettings settings = song_part(Song_settings, S.settings);
  const bool settings_changed = !(settings == S.settings);
  Side after = side_now(settings, marks_now());
  if (!block && !settings_changed && after.setup == S.setup && after.marks == S.marks) {
    S.cursor = after.cursor;
    return;
  }
  Step step{name ? name : kUnnamed, change.pos, side_was(), std::move(after)};
  if (!settings_changed) step.before.settings = step.after.settings = std::nullopt;
  if (block) {
    step.before.bytes.assign(S.block.begin() + change.pos, S.block.begin() + change.was_end);
    step.after.bytes = std::move(changed);
    splice_shadow(change.pos, change.was_end - change.pos, step.after.bytes);
  }
  std::memcpy(S.widths, step.after.widths, sizeof S.widths);
  S.settings = settings;
  S.setup = step.after.setup;
  S.marks = step.after.marks;
  S.cursor = step.after.cursor;
  keep(std::move(step));
}

// The settings of the song side given; the tick's values stay as they are,
// and the lock keeps the tick from seeing them half copied.
void put_settings(const SongSettings& s) {
  platform::IrqGuard lock;
  Song_settings = song_part(s, Song_settings);
}

// Turns the song from the side `from` into the side `to` of step. False,
// with the song unchanged, when the block cannot take it (then the steps
// do not fit the song, and are dropped).
bool apply(const Step& step, const Side& from, const Side& to) {
  {
    platform::IrqGuard lock;
    if (!replace_bytes(CURD_TOP + step.pos, static_cast<long>(from.bytes.size()), to.bytes.data(),
                       static_cast<long>(to.bytes.size()))) {
      history_forget();
      return false;
    }
    std::memcpy(Data_width, to.widths, sizeof Data_width);
  }
  splice_shadow(step.pos, static_cast<long>(from.bytes.size()), to.bytes);
  std::memcpy(S.widths, to.widths, sizeof S.widths);
  if (to.settings) {
    put_settings(*to.settings);
    S.settings = *to.settings;
  }
  Setup_records = S.setup = to.setup;
  S.marks = to.marks;
  if (Marks_from_history) Marks_from_history(to.marks);
  to.cursor.put();
  S.cursor = to.cursor;
  return true;
}

// Steps are applied to the song they were taken from: what changed since
// is a step first, and a block that is no longer the shadow's has none.
bool ready() {
  if (!CURD_TOP || under_way()) return false;
  commit(Pending_name);
  Pending_name = kUnnamed;
  return S.top == CURD_TOP;
}

}  // namespace

void history_clear() {
  history_forget();
  if (CURD_TOP) take_song();
}

void history_forget() {
  Steps.clear();
  Done = Bytes = 0;
  Pending_name = kUnnamed;
  S = Shadow{};
}

void history_mark(const char* name) {
  if (under_way()) return;
  commit(Pending_name);
  Pending_name = name ? name : kUnnamed;
}

void history_name(const char* name) {
  if (!under_way() && name) Pending_name = name;
}

void history_settle() {
  if (under_way()) return;
  commit(Pending_name);
  Pending_name = kUnnamed;
}

const char* history_undo() {
  if (!ready() || Done == 0) return nullptr;
  const Step& step = Steps[--Done];
  const char* name = step.name;
  return apply(step, step.after, step.before) ? name : nullptr;
}

const char* history_redo() {
  if (!ready() || Done == Steps.size()) return nullptr;
  const Step& step = Steps[Done++];
  const char* name = step.name;
  return apply(step, step.before, step.after) ? name : nullptr;
}

size_t history_undo_steps() { return Done; }
size_t history_redo_steps() { return Steps.size() - Done; }
size_t history_bytes() { return Bytes; }

}  // namespace stepstaff
