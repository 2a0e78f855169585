// What the simulated machine shows: the text plane as text, the composited
// screen as a PNG, and the MIDI output log.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/display.h"
#include "platform/png_writer.h"
#include "platform/sim_machine.h"

namespace stepstaff::platform {

namespace {

bool write_file(const std::string& path, const std::string& data, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok && error) *error = "cannot write " + path + ": " + std::strerror(errno);
  return ok;
}

}  // namespace

std::string SimMachine::text_row(int row) const {
  std::string out;
  if (row < 0 || row >= kTextRows) return out;
  const auto& cells = display().text[row];
  for (int c = 0; c < kTextColumns; ++c) {
    const TextCell& cell = cells[c];
    if (cell.wide == 2 && c > 0 && cells[c - 1].wide == 1) continue;  // shown by its left half
    char32_t ch = cell.ch;
    if (ch < 0x20 || ch == 0x7F || cell.wide == 2) ch = U' ';
    if (cell.wide == 1 && c + 1 < kTextColumns && cells[c + 1].wide != 2) ch = U' ';
    append_utf8(out, ch);
  }
  return out;
}

bool SimMachine::write_text(const std::string& path, std::string* error) const {
  std::string all;
  for (int r = 0; r < kTextRows; ++r) all += text_row(r) + "\n";
  return write_file(path, all, error);
}

bool SimMachine::write_png(const std::string& path, std::string* error) const {
  std::vector<uint32_t> pixels(size_t(kScreenWidth) * kScreenHeight);
  display().compose(pixels.data(), true);
  return write_png_rgb(path, pixels.data(), kScreenWidth, kScreenHeight, error);
}

bool SimMachine::write_midi_log(const std::string& path, std::string* error) const {
  std::string all;
  char line[40];
  for (const MidiOutByte& m : midi_log_) {
    std::snprintf(line, sizeof line, "%llu %02X\n", static_cast<unsigned long long>(m.us), m.byte);
    all += line;
  }
  return write_file(path, all, error);
}

}  // namespace stepstaff::platform
