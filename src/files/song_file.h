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
// the data goes to a temporary file in the same directory, is flushed and
// synced, then renamed over path. False with a reason, path untouched.
bool write_song_file(const std::string& path, const std::vector<uint8_t>& data,
                     std::string& err);

bool file_exists(const std::string& path);

}  // namespace stepstaff
