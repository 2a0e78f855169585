// Accidentals: the staff position of each display index, the note lists that
// follow the key signature, the class of a note against them, and the pitch
// of each staff position that mouse entry reads.
#pragma once
#include <cstdint>

namespace stepstaff {

// Staff position of display index 0-61, spelled with sharps.
extern const int16_t Dnk_code[62];
// Notes written with a sharp, as the flat of the next letter, on the next
// letter without a sign, and with a natural; each ends with 255.
extern int16_t Sh[51];
extern int16_t Fl[51];
extern int16_t Dn[51];
extern int16_t Nt[51];
// Display index of the natural note on staff positions 0-35, then 255.
extern const uint8_t ONK_code[37];
// The same, moved to the key signature (rebuilt by onk_table).
extern uint8_t Onk_code[37];

// Accidental classes returned by hanon.
constexpr int kPlain = 0;       // no sign, own letter
constexpr int kSharp = 1;
constexpr int kFlat = 2;        // flat sign, one position up
constexpr int kNatural = 3;
constexpr int kRaised = 4;      // no sign, one position up (key's flat)

// Rebuilds Sh, Fl, Dn, Nt for key signature chord 1-11; others change nothing.
void hanon_table(int chord);
// The accidental class 0-4 of note number onk.
int hanon(uint8_t onk);
// Rebuilds Onk_code from ONK_code for key signature chord.
void onk_table(int chord);
// Empty lists and an unadjusted Onk_code (tests).
void reset_accidentals();

}  // namespace stepstaff
