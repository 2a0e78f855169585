// Whole-file reads and crash-safe writes of song files.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff {

// Files larger than this are not read.
constexpr size_t kMaxSongFile = 64u << 20;

// Reads the whole file; false with a reason when it cannot be read.
bool read_song_file(const std::string& path, std::vector<uint8_t>& data, std::string& err);

// Replaces (or creates) path with data so that the old file is never lost:
// the data goes to an unnamed file beside the file (a symbolic link is
// followed to its target), is flushed and synced, and only then gets a name
// and is renamed over it. A write-protected file, a file that is not a regular
// one and a folder that is not writable are refused. False with a reason,
// path untouched.
bool write_song_file(const std::string& path, const std::vector<uint8_t>& data,
                     std::string& err);

// Called with the folder once the data is written and synced, before the
// file gets its name (tests look at the folder then); null by default.
extern void (*Song_file_written)(const std::string& dir);

bool file_exists(const std::string& path);

// A save's hidden file older than this was left by a save that died.
constexpr long kStaleSaveSeconds = 600;
// Removes such files from dir (where the file system could not give a save
// an unnamed file); returns how many went.
int remove_stale_save_files(const std::string& dir);

}  // namespace stepstaff
