// The editor's instrument vocabulary: 128 sound (program) names and 100 drum
// names, built in and replaceable from an instrument file (*.ins), a text
// file of one name a line: the sound names, a line "END" (or all 128 names),
// then the drum names and again "END" (or all 100).
#pragma once
#include <string>
#include <vector>

namespace stepstaff {

constexpr int kSoundNames = 128;
constexpr int kDrumNames = 100;
constexpr int kNameBytes = 17;  // at most 16 bytes of name and its end

extern char Sound_name[kSoundNames][kNameBytes];
extern char Drum_name[kDrumNames][kNameBytes];

// Both lists back to their built-in entries.
void reset_instrument_names();

// The lists from the bytes of an instrument file; false, changing neither
// list, when they are not text.
bool ins_from_text(const std::vector<char>& data);
// Reads an instrument file into both lists. False when it cannot be read or
// is not a text file: both lists stay as they were and message says why
// ("NAME can't find", or the name and the reason).
bool read_ins(const char* file_name, std::string& message);
// read_ins, printing the message at the text cursor when it fails.
bool load_ins(const char* file_name);
// The first "*.ins" of the current directory, if there is one, loaded with
// load_ins; false when one was there and could not be loaded.
bool load_first_ins();
// Asks the file selector for a "*.ins" file and loads it; a refused file is
// reported in a message box.
void set_instruments();

}  // namespace stepstaff
