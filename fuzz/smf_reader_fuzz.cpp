// Any bytes as a song file: the reader refuses or converts them, never
// reads outside them or writes outside the song block.
#include <cstddef>
#include <cstdint>

#include "files/smf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stepstaff::SmfRead read;
  // The room the editor gives a loaded song at its default block size.
  stepstaff::std2song(data, size, 65536 - 17, read);
  return 0;
}
