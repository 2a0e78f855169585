#include "midi/recording_state.h"

namespace stepstaff {

int REALTIMEF = -2;
int Metro = 1;
uint16_t CNT = 0;
int Bt = 4;
int Btc = 1;
RingEntry* Midi_buff_top = nullptr;
int Midi_buff = 0;
int Ring_read = 0;
std::atomic<uint32_t> Ring_lost{0};

int inc_ptr(int ptr) { return (ptr + 1) % kRingEntries; }

int clicks_per_accent(int beat) {
  switch (beat) {
    case 6: return 1;
    case 9: return 3;
    case 12: return 2;
    case 18: return 3;
    case 24: return 4;
    case 36: return 12;
    default: return 0;
  }
}

}  // namespace stepstaff
