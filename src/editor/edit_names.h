// What the edit history calls the step a key's command makes ("undo:
// delete area").
#pragma once
#include <cstdint>

#include "editor/key_tables.h"

namespace stepstaff {

// The name of the command of key in table; null for a command that names
// no edit of its own (navigation, undo and redo themselves).
const char* edit_name(const KeyTable& table, uint8_t key);

}  // namespace stepstaff
