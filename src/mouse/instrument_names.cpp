#include "mouse/instrument_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "files/file_dialog.h"
#include "files/file_selector.h"
#include "platform/console.h"
#include "platform/files.h"

namespace stepstaff {

char Sound_name[kSoundNames][kNameBytes];
char Drum_name[kDrumNames][kNameBytes];

namespace {

const char* const kSoundDefaults[] = {
    "Rckpiano", "E.Piano ", "Tine Pno", "Clavinet", "RckOrgan", "Organ   ", "HistrEns", "LostrEns",
    "BrassEns", "ElecGuit", "DistGuit", "MuteGuit", "ElecFolk", "JassBass", "PickBass", "SlapBass",
    "Syn Bass", "Moogy   ", "Marimba ", "Vibes   ", "Xylophne", "SynBraPd", "SynStrPd", "SynComp ",
    "BoweBel ", "PercComp", "Trumpet ", "Breathy ", "SynLead1", "SynLead2"};
const char* const kDrumDefaults[] = {
    "BD1",        "BD2",       "SD1",      "SD2",         "Tom Low",   "Tom Mid",   "Tom Hi",
    "Claps",      "Crash",     "Rim",      "Ride",        "HHClose",   "HHOpen",    "BD3",
    "Cowbell",    "SD3",       "SD4",      "Conga Low",   "Conga Hi",  "Conga Mute", "Agogo Low",
    "Agogo Hi",   "Timbale Low", "Timbal Hi", "HH2",      "Shaker"};

// Instrument files are a few kilobytes; anything far larger is not one.
constexpr long kMaxInsFile = 1 << 20;
constexpr char kDosEnd = 0x1A;  // DOS's end-of-file mark in text files

template <size_t N, size_t M>
void fill(char (&list)[N][kNameBytes], const char* const (&names)[M]) {
  std::memset(list, 0, sizeof list);
  for (size_t i = 0; i < M; ++i) std::strncpy(list[i], names[i], kNameBytes - 1);
}

// Text is what a person writes: no control characters but tabs and line
// ends (DOS's end mark ends it).
bool is_text(const std::vector<char>& data) {
  for (char c : data) {
    auto b = static_cast<unsigned char>(c);
    if (c == kDosEnd) return true;
    if ((b < 0x20 && c != '\t' && c != '\n' && c != '\r') || b == 0x7F) return false;
  }
  return true;
}

// Reads the lines of a text file, one after another.
class Lines {
 public:
  explicit Lines(const std::vector<char>& data) : data_(data) {
    if (data_.size() >= 3 && std::memcmp(data_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
  }
  // The next line's first 16 bytes (cut on a character boundary) into out;
  // false at the end of the file.
  bool next(char (&out)[kNameBytes]) {
    std::memset(out, 0, sizeof out);
    if (pos_ >= data_.size() || data_[pos_] == kDosEnd) return false;
    size_t n = 0;
    for (; pos_ < data_.size(); ++pos_) {
      char c = data_[pos_];
      if (c == '\n' || c == '\r' || c == kDosEnd) break;
      if (n < kNameBytes - 1) out[n++] = c == '\t' ? ' ' : c;
    }
    if (pos_ < data_.size() && data_[pos_] == '\r') ++pos_;
    if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
    // A UTF-8 character cut at the 16th byte is left out whole.
    if (n == kNameBytes - 1) {
      size_t k = n;
      while (k > 0 && (static_cast<unsigned char>(out[k - 1]) & 0xC0) == 0x80) --k;
      if (k > 0 && static_cast<unsigned char>(out[k - 1]) >= 0xC0) {
        auto lead = static_cast<unsigned char>(out[k - 1]);
        size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (k - 1 + len > n) std::memset(out + k - 1, 0, n - (k - 1));
      }
    }
    return true;
  }

 private:
  const std::vector<char>& data_;
  size_t pos_ = 0;
};

// One section: names into list until "END", all of them, or the file's end
// (which counts as END); the entries from there on are emptied.
template <size_t N>
void read_section(Lines& lines, char (&list)[N][kNameBytes]) {
  std::memset(list, 0, sizeof list);
  for (size_t i = 0; i < N; ++i) {
    char line[kNameBytes];
    if (!lines.next(line) || std::strncmp(line, "END", 3) == 0) return;
    std::memcpy(list[i], line, kNameBytes);
  }
}

bool refuse(std::string& message, const char* file_name, const char* why) {
  message = std::string(file_name) + " can't load: " + why;
  return false;
}

// The file's bytes; false with the message when it is not a readable
// regular file. Opened without blocking, so a pipe named *.ins cannot hang.
bool read_whole(const char* file_name, std::vector<char>& data, std::string& message) {
  int fd = ::open(file_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) message = std::string(file_name) + " can't find";
    else refuse(message, file_name, std::strerror(errno));
    return false;
  }
  struct stat st {};
  bool ok = false;
  if (::fstat(fd, &st) != 0) refuse(message, file_name, std::strerror(errno));
  else if (S_ISDIR(st.st_mode)) refuse(message, file_name, "it is a folder");
  else if (!S_ISREG(st.st_mode)) refuse(message, file_name, "not a text file");
  else if (st.st_size > kMaxInsFile) refuse(message, file_name, "too large for an instrument file");
  else ok = true;
  if (ok) {
    data.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < data.size()) {
      ssize_t n = ::read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ok = refuse(message, file_name, std::strerror(errno));
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    data.resize(got);
  }
  ::close(fd);
  return ok;
}

}  // namespace

void reset_instrument_names() {
  fill(Sound_name, kSoundDefaults);
  fill(Drum_name, kDrumDefaults);
}

namespace {
// The built-in names are there before anything runs.
const bool kNamesFilled = (reset_instrument_names(), true);
}  // namespace

bool ins_from_text(const std::vector<char>& data) {
  if (!is_text(data)) return false;
  static char sounds[kSoundNames][kNameBytes];
  static char drums[kDrumNames][kNameBytes];
  Lines lines(data);
  read_section(lines, sounds);
  read_section(lines, drums);
  std::memcpy(Sound_name, sounds, sizeof sounds);
  std::memcpy(Drum_name, drums, sizeof drums);
  return true;
}

bool read_ins(const char* file_name, std::string& message) {
  std::vector<char> data;
  if (!read_whole(file_name, data, message)) return false;
  if (!ins_from_text(data)) return refuse(message, file_name, "not a text file");
  message.clear();
  return true;
}

bool load_ins(const char* file_name) {
  std::string message;
  if (read_ins(file_name, message)) return true;
  platform::con::cputs(message.c_str());
  return false;
}

bool load_first_ins() {
  std::vector<platform::DirEntry> found = platform::dos_find("*.ins", false);
  return found.empty() || load_ins(found.front().name.c_str());
}

void set_instruments() {
  set_first_entry("");
  const char* pick = select_file("*.ins", nullptr);
  if (!pick) return;
  std::string message;
  if (!read_ins(pick, message)) dialog_message(message.c_str());
}

}  // namespace stepstaff
