// Sending the QY10 bulk data: the sequence stream as hexadecimal characters
// in checksummed blocks of 522 data bytes inside one exclusive message, then
// the song set-up message. Every byte goes out with midi_out and is also
// kept in Qy10_sent, so the same bytes can be written to a file.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace stepstaff {

extern uint8_t Sum;  // running sum of the current block's data bytes
extern int Count;    // data bytes left in the current block

constexpr int kQy10BlockBytes = 522;
constexpr int kQy10SetupBytes = 342;
constexpr int kQy10BlockPauseMs = 1000;
constexpr int kQy10SetupPauseMs = 400;

// Every byte sent since the last clear_qy10_sent().
extern std::vector<uint8_t> Qy10_sent;
void clear_qy10_sent();

// The two upper-case hexadecimal characters of binary, the high digit in
// the high byte.
uint16_t get_ascii(uint8_t binary);
// Sends one data byte: added to Sum, Count one less.
void data_out(uint8_t data);
// Starts a sequence-data block: the pause, the byte count, "LM  0018HQ".
void header_out();
// Starts the set-up message's data: the pause, "LM  0018SQ".
void header_out_song();
// The parts of the set-up message, each byte as two characters.
void tempo_out();
void voice_number_out();
void pb_range_out();
void volume_out();
void pan_out();

// The tempo the set-up message gives, in beats a minute: the song's, or 255
// when it is faster than one byte holds.
int qy10_tempo();

// Sends the stream (up to its FD) as the sequence-data message. progress(n)
// is called at the start and at each new track with the tracks sent so far;
// stop() is asked before each byte, and true ends the data early with the
// message closed. True when it was stopped.
bool send_sequence(const std::vector<uint8_t>& stream, const std::function<void(int)>& progress,
                   const std::function<bool()>& stop);
// The pause after the sequence data, then the set-up message.
void send_setup();

}  // namespace stepstaff
