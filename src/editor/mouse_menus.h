// The GRPH and CTRL menus side by side, answered by the mouse.
#pragma once
#include <cstdint>

namespace stepstaff {

// The clicked line's key code with its shift state (GRPH 800h, CTRL
// 1000h), or 0 when no line was chosen.
uint16_t c_menue();

}  // namespace stepstaff
