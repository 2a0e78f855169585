// The editor's commands by key code, one table per shift state. A command
// that has a line in the GRPH or CTRL menu carries its text, so the menus
// are drawn from the tables that dispatch the keys.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "score/menu_line.h"

namespace stepstaff {

using KeyHandler = void (*)(uint8_t key);

struct KeyCommand {
  uint8_t key;
  KeyHandler run;
  // Allowed while chord keys are held; other commands wait for the chord.
  bool during_chord = false;
  // The menu line's text, null for a key that works without a menu line.
  const char* label = nullptr;
};

// Commands with a label come first, in the order of their menu lines.
struct KeyTable {
  const KeyCommand* commands;
  size_t count;
  const char* menu_title = nullptr;  // null: the table has no menu
};

extern const KeyTable Plain_keys, Shift_keys, Ctrl_keys, Grph_keys;

// The command for key in table, or null.
const KeyCommand* find_key(const KeyTable& table, uint8_t key);
// Runs the command for key; false when the key has none or must wait for
// an open chord.
bool dispatch_key(const KeyTable& table, uint8_t key);

// The table's menu: line 0 the title, then its labelled commands in table
// order, the remaining lines empty (name "", key 0).
std::array<menue, kMenuLines> menu_lines(const KeyTable& table);

}  // namespace stepstaff
