#include "files/song_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace stepstaff {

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

}  // namespace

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

bool write_song_file(const std::string& path, const std::vector<uint8_t>& data, std::string& err) {
  std::string dir = dir_of(path);
  std::string tmp = dir + "/.stepstaff-XXXXXX";
  std::vector<char> name(tmp.begin(), tmp.end());
  name.push_back(0);
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    err = reason();
    return false;
  }
  bool ok = ::fchmod(fd, mode_for(path)) == 0 && write_all(fd, data) && ::fsync(fd) == 0;
  if (!ok) err = reason();
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = reason();
  }
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    ok = false;
    err = reason();
  }
  if (!ok) {
    ::unlink(name.data());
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
