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

// The tempo record among the records at tick 0 in [p, end) (the top of
// track 0, or the set-up records kept aside), or null.
uint8_t* opening_tempo(uint8_t* p, const uint8_t* end);
// The tempo the song starts with, from its opening tempo record; 0 when it
// has none.
uint32_t opening_tempo_value();

// Where an entry at curd goes: past the meta records with step 0 that open
// the song at tick 0 (tonty is curd's time position), so that tempo, key and
// time signature stay at the top; elsewhere curd itself.
uint8_t* entry_point(uint8_t* curd, uint32_t tonty);

// Insert the record before curd; false, changing nothing, when it does not fit.
bool insert_record(uint8_t* curd, const std::vector<uint8_t>& rec);

}  // namespace stepstaff
