// Track buffers: the 16 tracks back to back in one song block, the edit
// cursor, record and time-position navigation, and the primitives that open
// and close room in the block.
//
// Block layout: track 0's records (Data_width[0] bytes) then 0xFD, track 1's
// records then 0xFD, ... track 15's then 0xFD, then 0xFE; the rest is free.
// Every change of the block takes the interrupt lock (platform::IrqGuard),
// so a playback tick never sees half a move. A caller that must change the
// bytes and a width together (data_move, then Data_width) holds an IrqGuard
// around both; the lock is recursive.
#pragma once
#include <cstdint>
#include <vector>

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
// Set-up records (tempo, key, time signature) the song has no room for in
// track 0; a save writes them at its top as if they stood there.
extern std::vector<uint8_t> Setup_records;

// A track's records and its end-of-track byte must fit the 16-bit width.
constexpr long kMaxTrackBytes = 65520;
// Room that editing leaves in track 0 and in the block for the tempo, key
// and time-signature records a first save adds, so that a song filled to
// its limit still saves to a file that loads back.
constexpr long kSetUpRecordBytes = 30;
// The block that holds 16 full tracks and the end-of-song byte: the size
// start-up ends with when the host has memory enough.
constexpr long kFullSongBlock = 16 * kMaxTrackBytes + 1;
// The block the song store makes for itself when start-up has made none.
constexpr long kDefaultSongBlock = 262144;

// The song block is allocated once (start-up); tests may call it again for
// another size, which makes every pointer into the old block stale. It also
// empties the song. False when the memory is not there (nothing changes).
bool init_song_block(long size);
void free_song_block();  // at shutdown
// Empties the song: 16 x 0xFD then 0xFE, widths 0, Ch 0, Curd, S_marker,
// E_marker and Cp at CURD_TOP, Tonty 0. Allocates a block of
// kDefaultSongBlock bytes if there is none yet.
void init_buffer();

uint8_t* get_topcurd(int ch);   // ch 0-16; 16 gives the 0xFE byte
uint8_t* song_end();            // the 0xFE byte
uint8_t* end_of_track(int ch);  // track ch's 0xFD byte (ch 0-15)
uint8_t* inc_curd(uint8_t* curd);
uint8_t* dec_curd(uint8_t* curd);
uint8_t* inc_step(uint8_t* curd);
uint8_t* dec_step(uint8_t* curd);
long get_step(uint8_t* curd);
uint8_t* go_top(uint8_t* curd);
uint8_t* go_ctrl(uint8_t* curd);
uint32_t get_tonty(uint8_t* curd);
// 0 exact, 1 the next position after total (or total 0 in a non-empty
// track), 2 end of track reached, 3 total lies beyond the end (Cp unchanged).
int get_curd(uint32_t total, int ch);

// Editing primitives. Insertions return false, changing nothing, when the
// block has no room or the track would outgrow its width count; they then
// call report_no_room(). data_move(curd, n > 0) opens n bytes at curd,
// data_move(curd, n < 0) removes -n bytes at curd; widths are the caller's.
// Room cannot be opened at the 0xFE byte, and a removal cannot reach it (both
// refused, silently).
bool data_move(uint8_t* curd, int byte);
bool write_data(uint8_t* curd, uint8_t data);
// Inserts n prepared bytes at curd in one move and adds n to the width of
// the track holding curd; all or nothing, like write_data.
bool insert_bytes(uint8_t* curd, const uint8_t* bytes, long n);
void del_curd(uint8_t* curd);
void del_step(uint8_t* curd);
// Replaces the record at curd with the n bytes given, all or nothing (false
// and "no room" when a longer record does not fit). The bytes open or close
// behind the record, so every pointer to it, play pointers included, stays on
// it; S_marker and E_marker keep it inside or outside the marked area.
bool rewrite_record(uint8_t* curd, const uint8_t* bytes, int n);
// Replaces the old_n bytes at pos with the new_n bytes given, in one move
// under the interrupt lock; widths are the caller's (the edit history puts a
// stretch of whole records back). Pointer fixers see a removal of old_n then
// an opening of new_n at pos, so a pointer inside the stretch goes to the
// record after it. False, changing nothing, when the stretch reaches the 0xFE
// byte or the song would outgrow the block.
bool replace_bytes(uint8_t* pos, long old_n, const uint8_t* bytes, long new_n);

long used_bytes();       // 17 + the sum of the widths
long free_bytes();       // Buffer_size - used_bytes()
int track_of(const uint8_t* curd);  // the track holding curd (0-15)
// True when an insertion of n bytes into track ch fits; when it does not,
// report_no_room() tells the user. Callers that insert many records (area
// copy, file loading, re-encoding) ask before they start, and before they
// take an IrqGuard of their own: the report may wait for the user.
bool room_for(int ch, long n);
// Inserts the song's set-up records at track 0's start, into the room that
// editing keeps for them; false (nothing changed, nothing shown) when even
// that room is too small.
bool insert_set_up_records(const uint8_t* bytes, long n);
void report_no_room();
// Set by the editor: how "no room" is shown. Unset, nothing is shown.
extern void (*No_room_report)();

// Keeping outside pointers valid across a move. data_move adjusts S_marker
// and E_marker itself (a record inserted exactly at either end of the marked
// area stays outside it) and leaves Curd, Cp and everything else alone.
// Another module that keeps pointers into the song while the user edits
// (playback's play pointers, say) registers a fixer: after every move it is
// called, under the interrupt lock, with the move's position and size
// (delta > 0: delta bytes were opened at pos; delta < 0: -delta bytes were
// removed at pos). follow_move applies the usual rule to one pointer: at or
// after an insertion point it moves with its record; inside a removed stretch
// it goes to pos, the first byte after the stretch; after it, it moves back.
// init_buffer and init_song_block call no fixer: every pointer into the song
// is void after them.
using PointerFixer = void (*)(uint8_t* pos, long delta);
// The registry grows as modules add fixers; adding one twice keeps one.
void add_pointer_fixer(PointerFixer fixer);
void remove_pointer_fixer(PointerFixer fixer);
void reset_pointer_fixers();                   // tests
void follow_move(uint8_t*& p, uint8_t* pos, long delta);

}  // namespace stepstaff
