// DOS-style file services: the current directory and directory search with
// patterns such as "*.mid", matched without regard to case.
#pragma once
#include <string>
#include <vector>

namespace stepstaff::platform {

struct DirEntry {
  std::string name;
  bool is_dir = false;
};

// True when name matches a DOS pattern ('*' any run, '?' one character),
// ignoring case. "*.*" matches every name.
bool dos_match(const std::string& pattern, const std::string& name);
// Regular files matching pattern, or with dirs, the directories (including
// "." and ".."), in the order the directory search returns them.
std::vector<DirEntry> dos_find(const std::string& pattern, bool dirs);
std::string current_dir();
bool change_dir(const std::string& path);

}  // namespace stepstaff::platform
