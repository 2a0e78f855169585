#include "editor/config.h"

#include <cstdio>

namespace stepstaff {

uint8_t MCTRL = kDefaultShiftKey;
const char* const kConfigFile = "MCONFIG.MS";

void read_config() {
  std::FILE* f = std::fopen(kConfigFile, "rb");
  if (!f) return;
  int c = std::fgetc(f);
  MCTRL = c == EOF ? 0xFF : static_cast<uint8_t>(c);
  std::fclose(f);
}

bool write_config(uint8_t key) {
  std::FILE* f = std::fopen(kConfigFile, "wb");
  if (!f) return false;
  bool ok = std::fputc(key, f) != EOF;
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

void reset_config() { MCTRL = kDefaultShiftKey; }

}  // namespace stepstaff
