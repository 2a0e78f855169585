// The editor's commands by key code, one table per shift state.
#pragma once
#include <cstddef>
#include <cstdint>

namespace stepstaff {

using KeyHandler = void (*)(uint8_t key);

struct KeyCommand {
  uint8_t key;
  KeyHandler run;
  // Allowed while chord keys are held; other commands wait for the chord.
  bool during_chord = false;
};

struct KeyTable {
  const KeyCommand* commands;
  size_t count;
};

extern const KeyTable Plain_keys, Shift_keys, Ctrl_keys, Grph_keys;

// The command for key in table, or null.
const KeyCommand* find_key(const KeyTable& table, uint8_t key);
// Runs the command for key; false when the key has none or must wait for
// an open chord.
bool dispatch_key(const KeyTable& table, uint8_t key);

}  // namespace stepstaff
