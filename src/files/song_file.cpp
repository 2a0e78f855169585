#include "files/song_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

namespace stepstaff {

void (*Song_file_written)(const std::string& dir) = nullptr;

namespace {

std::string dir_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string reason() { return std::strerror(errno); }

bool write_all(int fd, const std::vector<uint8_t>& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The new file gets the old one's permissions, or the usual ones for a new
// file under the user's umask.
mode_t mode_for(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file a save replaces: a symbolic link is followed to its target, so the
// link stays and the file it names gets the song. A dangling link gives the
// name it points at.
bool resolve_links(std::string& path, std::string& err) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char buf[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) {
      err = reason();
      return false;
    }
    std::string target(buf, static_cast<size_t>(n));
    path = target[0] == '/' ? target : dir_of(path) + "/" + target;
  }
  err = std::strerror(ELOOP);
  return false;
}

bool folder_refused(int e) { return e == EACCES || e == EPERM || e == EROFS; }

// Why the file cannot be replaced, before anything is written; empty if it can.
std::string refusal(const std::string& path, const std::string& dir) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    // Write protection is the owner's word, even to a user who could override it.
    if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
      return "the file is write-protected";
  }
  if (::access(dir.c_str(), W_OK) != 0 && folder_refused(errno))
    return "the folder " + dir + " is not writable";
  return "";
}

// A name beside the target for the finished file, unused at the time asked.
std::string spare_name(const std::string& dir) {
  static std::mt19937 gen{std::random_device{}()};
  char tail[16];
  std::snprintf(tail, sizeof tail, "%08x", static_cast<unsigned>(gen()));
  return dir + "/.stepstaff-" + tail;
}

// An unnamed file in dir: nothing is left behind if the program dies before
// it is linked in. -1 with errno set when the file system cannot do that.
int open_unnamed(const std::string& dir, mode_t mode) {
#ifdef O_TMPFILE
  return ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
  (void)dir;
  (void)mode;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Gives the finished unnamed file a name in its folder.
bool link_unnamed(int fd, const std::string& dir, std::string& name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  for (int tries = 0; tries < 100; ++tries) {
    name = spare_name(dir);
    if (::linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

bool finish(int fd, const std::vector<uint8_t>& data, mode_t mode, const std::string& dir,
            std::string& err) {
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, data) && ::fsync(fd) == 0;
  if (!ok) err = reason();
  if (ok && Song_file_written) Song_file_written(dir);
  return ok;
}

// Writes data, synced, to a new file in dir and gives back its name.
bool write_new_file(const std::string& dir, const std::vector<uint8_t>& data, mode_t mode,
                    std::string& name, std::string& err) {
  int fd = open_unnamed(dir, mode);
  if (fd >= 0) {
    bool ok = finish(fd, data, mode, dir, err);
    bool linked = ok && link_unnamed(fd, dir, name);
    ::close(fd);
    if (linked || !ok) return linked;
    // Without /proc to link through, the named way below still works.
  }
  // File systems without unnamed files get a hidden named one.
  name = dir + "/.stepstaff-XXXXXX";
  fd = ::mkstemp(name.data());
  if (fd < 0) {
    err = folder_refused(errno) ? "the folder " + dir + " is not writable" : reason();
    return false;
  }
  bool ok = finish(fd, data, mode, dir, err);
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = reason();
  }
  if (!ok) ::unlink(name.c_str());
  return ok;
}

// ".stepstaff-" and the 6 or 8 letters and digits a save gives its file.
bool is_save_temporary(const char* name) {
  constexpr char kPrefix[] = ".stepstaff-";
  constexpr size_t kPrefixLen = sizeof kPrefix - 1;
  if (std::strncmp(name, kPrefix, kPrefixLen) != 0) return false;
  size_t n = std::strlen(name + kPrefixLen);
  if (n != 6 && n != 8) return false;
  for (const char* c = name + kPrefixLen; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  return true;
}

}  // namespace

int remove_stale_save_files(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return 0;
  int removed = 0;
  time_t now = std::time(nullptr);
  while (dirent* e = ::readdir(d)) {
    if (!is_save_temporary(e->d_name)) continue;
    std::string path = dir + "/" + e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A younger one may belong to a save still running in another window.
    if (now - st.st_mtime < kStaleSaveSeconds) continue;
    removed += ::unlink(path.c_str()) == 0;
  }
  ::closedir(d);
  return removed;
}

bool file_exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool read_song_file(const std::string& path, std::vector<uint8_t>& data, std::string& err) {
  data.clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    err = reason();
    return false;
  }
  uint8_t buf[65536];
  size_t n;
  bool ok = true;
  while (ok && (n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data.insert(data.end(), buf, buf + n);
    // No song comes near this; it keeps a stray device or huge file out.
    if (data.size() > kMaxSongFile) {
      ok = false;
      err = "too large for a song file";
    }
  }
  if (ok && std::ferror(f)) {
    ok = false;
    err = reason();
  }
  std::fclose(f);
  return ok;
}

bool write_song_file(const std::string& given, const std::vector<uint8_t>& data,
                     std::string& err) {
  std::string path = given;
  if (!resolve_links(path, err)) return false;
  std::string dir = dir_of(path);
  err = refusal(path, dir);
  if (!err.empty()) return false;
  std::string name;
  if (!write_new_file(dir, data, mode_for(path), name, err)) return false;
  if (::rename(name.c_str(), path.c_str()) != 0) {
    err = reason();
    ::unlink(name.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace stepstaff
