// What the built-in synthesizer has to tell the user (no SoundFont, no audio
// device, a device lost while running): said on the terminal at once, and
// kept for the editor to show on screen.
#pragma once
#include <string>

namespace stepstaff::platform {

// Prints "stepstaff: <text>" on standard error and keeps it as the news.
void report_sound(const std::string& text);
// The news reported since the last call, or "".
std::string take_sound_news();

}  // namespace stepstaff::platform
