#include "midi/recording_state.h"

namespace stepstaff {

int REALTIMEF = -2;
int Metro = 1;

}  // namespace stepstaff
