// Start-up, options and shutdown.
#pragma once
#include <cstdint>

#include "song/track.h"

namespace stepstaff {

// The program's entry: start-up, then the main loop; ends through endp.
int main(int argc, char** argv);
[[noreturn]] void endp();
void set_config();

// The song block: the first of these sizes that can be had, less 128 KB
// given back for the windows and buffers the editor opens later. The first
// leaves a block that holds 16 full tracks, so every file whose tracks fit
// their limit loads; the others serve a machine short of memory.
constexpr long kGivenBack = 131072;
constexpr long kSongBlockTries[5] = {kFullSongBlock + kGivenBack, 393216, 327680, 262144, 196608};
// The block size for a machine on which try_alloc says what it can give;
// 0 when no size can be had.
long song_block_size(bool (*try_alloc)(long bytes));

constexpr int kWorkAreaSize = 6200;
// Where the graphics driver's work area starts in an allocation: two
// 16-byte paragraphs above the allocation's own paragraph.
uint8_t* work_area_start(uint8_t* allocation);

}  // namespace stepstaff
