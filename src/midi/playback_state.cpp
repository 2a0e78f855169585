#include "midi/playback_state.h"

namespace stepstaff {

std::atomic<int> AUTOPLAYF{0};

}  // namespace stepstaff
