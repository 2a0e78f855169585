// Whether a real-time recording runs: 1 while the record command records,
// -2 otherwise. The staff leaves out the end mark while it is 1.
#pragma once

namespace stepstaff {

extern int REALTIMEF;
extern int Metro;  // 1: the metronome clicks while recording

}  // namespace stepstaff
