#include "midi/recording_state.h"

namespace stepstaff {

int REALTIMEF = -2;

}  // namespace stepstaff
