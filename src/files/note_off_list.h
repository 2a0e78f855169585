// Pending note-offs of the track being written, kept in time order so the
// writer can merge them with the track's own events in one pass.
#pragma once
#include <cstdint>
#include <vector>

namespace stepstaff {

struct list {
  uint8_t note = 0xFF;  // 0xFF: a free node
  uint32_t tonty = 0;   // absolute tick of the note-off from the track's start
};

// The pending note-offs, first due first. It grows past the 32 nodes a
// track usually needs rather than drop a note-off and write a wrong file.
extern std::vector<list> Lbuff;

void init_list();
// Links the note-off in before the first one due at the same time or later,
// so that among equal times the newest comes first.
void add_list(uint8_t note, uint32_t tonty);
// 0 when the first pending note-off is due at or before tonty, else -1.
int check_list(uint32_t tonty);
void delete_list();          // drops the first pending note-off
const list* list_head();     // the first pending note-off, or null

}  // namespace stepstaff
