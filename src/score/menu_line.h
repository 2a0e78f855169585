// One line of a command menu: the text it shows and the key code it stands
// for, the code the main loop dispatches (0 for the title and empty lines).
#pragma once
#include <cstdint>

namespace stepstaff {

constexpr int kMenuLines = 17;     // the title and sixteen command lines
constexpr int kMenuNameSize = 26;  // text and terminator

struct menue {
  char name[kMenuNameSize];
  int16_t key;
};

}  // namespace stepstaff
