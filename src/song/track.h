// Track buffers: the 16 tracks back to back in one song block, the edit
// cursor, record and time-position navigation, and the primitives that open
// and close room in the block.
#pragma once
#include <cstdint>

namespace stepstaff {

extern uint8_t* CURD_TOP;
extern long Buffer_size;
extern uint16_t Data_width[16];
extern int Ch;
extern uint8_t* Curd;
extern uint32_t Tonty;
struct CurdPos {
  uint8_t* curd = nullptr;
  uint32_t tonty = 0;
};
extern CurdPos Cp;
extern uint8_t* S_marker;
extern uint8_t* E_marker;

// A track's records and its end-of-track byte must fit the 16-bit width.
constexpr long kMaxTrackBytes = 65520;

// The song block is allocated once; init_buffer empties the song.
void init_song_block(long size);
void init_buffer();

uint8_t* get_topcurd(int ch);
uint8_t* inc_curd(uint8_t* curd);
uint8_t* dec_curd(uint8_t* curd);
uint8_t* inc_step(uint8_t* curd);
uint8_t* dec_step(uint8_t* curd);
long get_step(uint8_t* curd);
uint8_t* go_top(uint8_t* curd);
uint8_t* go_ctrl(uint8_t* curd);
uint32_t get_tonty(uint8_t* curd);
int get_curd(uint32_t total, int ch);

// Editing primitives. Insertions return false, changing nothing, when the
// block has no room or the track would outgrow its width count.
bool data_move(uint8_t* curd, int byte);
bool write_data(uint8_t* curd, uint8_t data);
void del_curd(uint8_t* curd);
void del_step(uint8_t* curd);

long used_bytes();       // 17 + the sum of the widths
long free_bytes();       // Buffer_size - used_bytes()
int track_of(const uint8_t* curd);  // the track holding curd (0-15)
// True when an insertion of n bytes into track ch fits; when it does not,
// report_no_room() tells the user.
bool room_for(int ch, long n);
void report_no_room();
// Set by the editor: how "no room" is shown. Unset, nothing is shown.
extern void (*No_room_report)();

}  // namespace stepstaff
