// The playback mode the timer tick and the main loop share: 0 when stopped;
// values above 3 mean playback follows external MIDI clock.
#pragma once
#include <atomic>

namespace stepstaff {

extern std::atomic<int> AUTOPLAYF;

}  // namespace stepstaff
