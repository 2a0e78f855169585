// The recovery file: the changed song written, a few seconds after its last
// change, to a hidden Standard MIDI File in the folder the program started
// in, so a crash or a kill loses at most those seconds. A clean save or quit
// removes it; the next start offers a file left behind first in the selector.
#pragma once
#include <cstdint>
#include <string>

#include "files/song_save.h"  // kFileNameSize

namespace stepstaff {

constexpr char kRecoveryName[] = ".stepstaff-recover.mid";
// From the last change of the song to the write.
constexpr uint64_t kRecoveryDelayUs = 3'000'000;

// A new run: the folder is the current one, nothing is pending, and a file
// found there is an earlier run's (offered, not removed by a clean quit).
void reset_recovery();
std::string recovery_path();

// After a pass that may have changed the song: a song unlike the one seen
// last sets the write for kRecoveryDelayUs from now; a song back as saved
// drops the write, and the file this run wrote.
void recovery_look();
// Milliseconds until the pending write is due (0 when due), -1 when none.
int recovery_wait_ms();
// When it is due, in the machine's now_us(); UINT64_MAX when none.
uint64_t recovery_due_us();
// Writes the file when its time has come; the caller calls it only when
// nothing else waits (no key held, no tick to follow).
void recovery_write_if_due();
// Writes the song now if it has changed (the quit signals); false when
// nothing was written.
bool write_recovery_now();
// A clean save or quit: the file goes if this run wrote it or read it.
void drop_recovery_file();

// A file an earlier run left, as the selector shows it ("recover 15:04" for
// one of today, "recover 12-19" for an older one, in the 13 columns the list
// has); false when there is none.
bool recovery_offer(std::string& label);
// The song was read from the file: it is this run's to remove now.
void recovery_taken();
// The file name the song had when the file was written (kFileNameSize bytes,
// empty when it had none or the file does not say).
void recovered_file_name(char* name);

}  // namespace stepstaff
