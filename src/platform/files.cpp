#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>

namespace stepstaff::platform {

namespace {
bool match_from(const char* p, const char* n) {
  for (; *p; ++p, ++n) {
    if (*p == '*') {
      while (p[1] == '*') ++p;
      if (!p[1]) return true;
      for (; *n; ++n)
        if (match_from(p + 1, n)) return true;
      return false;
    }
    if (!*n) return false;
    if (*p != '?' && std::tolower(static_cast<unsigned char>(*p)) !=
                         std::tolower(static_cast<unsigned char>(*n)))
      return false;
  }
  return *n == 0;
}
}  // namespace

bool dos_match(const std::string& pattern, const std::string& name) {
  // DOS reads "*.*" as every name, with or without a dot.
  if (pattern == "*.*") return true;
  return match_from(pattern.c_str(), name.c_str());
}

std::vector<DirEntry> dos_find(const std::string& pattern, bool dirs) {
  std::vector<DirEntry> out;
  DIR* d = opendir(".");
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    struct stat st {};
    if (stat(name.c_str(), &st) != 0) continue;
    bool is_dir = S_ISDIR(st.st_mode);
    if (dirs ? !is_dir : !S_ISREG(st.st_mode)) continue;
    if (!dos_match(pattern, name)) continue;
    out.push_back({name, is_dir});
  }
  closedir(d);
  // Linux lists a directory in no useful order; show names sorted.
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    return strcasecmp(a.name.c_str(), b.name.c_str()) < 0;
  });
  return out;
}

std::string current_dir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

bool change_dir(const std::string& path) { return chdir(path.c_str()) == 0; }

}  // namespace stepstaff::platform
