// The meta records a save puts at the top of track 0: time signature, key
// signature and tempo, each with step 0.
#pragma once
#include <cstdint>
#include <vector>

namespace stepstaff {

// The encoded records (meta layout with trailer and a zero step).
std::vector<uint8_t> meta_record(uint8_t type, const std::vector<uint8_t>& data);
std::vector<uint8_t> beat_record(int rithm);    // FF 58 04 nn dd 00 00 ...
std::vector<uint8_t> code_record(int code);     // FF 59 02 sf 00 ...
std::vector<uint8_t> tempo_record(uint32_t tempo);  // FF 51 03 t2 t1 t0 ...

// The first tempo record of track 0, or null.
uint8_t* find_tempo();

// Insert the record before curd; false, changing nothing, when it does not fit.
bool insert_record(uint8_t* curd, const std::vector<uint8_t>& rec);

}  // namespace stepstaff
