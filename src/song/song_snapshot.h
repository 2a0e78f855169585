// The whole song as one value: every track's records, the song-wide
// settings and where the editor stands in it. Loading a file, a new song and
// refused changes are built on it: a song is replaced only by restoring a
// snapshot that is whole, and what was captured before a change is what the
// song must still equal when the change was refused.
#pragma once
#include <cstdint>
#include <vector>

#include "song/song_info.h"

namespace stepstaff {

// The cursor and the page, as offsets from the start of the song block so a
// snapshot means the same in any block it is restored into.
struct SongCursor {
  int ch = 0;
  long curd = 0;
  uint32_t tonty = 0;
  long s_marker = 0;  // the marked area's ends
  long e_marker = 0;
  uint32_t top = 0;  // the page's left edge
  int disp_ch = 0;   // the first track on the page
  int marker_ch = 0; // the track the marked area was set in

  bool operator==(const SongCursor&) const = default;

  // Where the editor stands now.
  static SongCursor now();
  // Puts the editor there in the song the block holds now; an offset that
  // leads to no byte of the song puts that pointer at the start.
  void put() const;
};

// The page belongs to the view above the song store, which lends its place
// to snapshots through these two. Unset, a snapshot's page stays at 0, 0.
extern void (*Page_to_snapshot)(SongCursor& cursor);
extern void (*Page_from_snapshot)(const SongCursor& cursor);

struct SongSnapshot {
  std::vector<uint8_t> track[16];  // each track's records, without its end byte
  std::vector<uint8_t> setup;      // Setup_records
  SongSettings settings;
  SongCursor cursor;

  // The song as it is now.
  static SongSnapshot capture();
  // A new song under the current settings: no records, no song name or track
  // names, the cursor and the page at the start.
  static SongSnapshot blank();

  // Bytes the song takes in a block, end bytes included.
  long size() const;
  // True when the song fits a block of Buffer_size and every track its width.
  bool fits() const;
  // Makes this the song: the block, the widths, the settings, the cursor and
  // the page. False, with nothing changed, when it does not fit. Playback must
  // be stopped first: its pointers are not carried over.
  bool restore() const;

  bool operator==(const SongSnapshot&) const = default;

 private:
  void put_into_block() const;
};

}  // namespace stepstaff
