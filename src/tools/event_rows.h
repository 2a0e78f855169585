// The event list's texts for one record: its row of numbers, the text of one
// field, the name of its kind, and the exclusive bytes or text it carries.
#pragma once
#include <cstdint>
#include <string>

namespace stepstaff {

// Columns of the list: note (or status), velocity (or first data byte),
// gate (or second data byte), step.
enum ListItem { kItemNote = 0, kItemVel = 1, kItemGt = 2, kItemSt = 3 };

constexpr int kListWidth = 20;  // cells of one row inside the panel

// The record's row ("  60 100    16    24"), at most kListWidth cells.
std::string record_row(const uint8_t* curd);
// The current column's text and the inner column it starts at (1, 5, 9, 15).
std::string field_text(const uint8_t* curd, int item);
int field_column(int item);
// The kind label; empty for a meta event with no name here.
std::string kind_label(const uint8_t* curd);
// The exclusive bytes ("f0 43 ..." seven to a row) or the text a record
// carries, as rows of kListWidth cells laid end to end (at most three rows);
// empty for other kinds.
std::string data_text(const uint8_t* curd);
// Beats per minute of a tempo record (0 for a zero value).
int tempo_bpm(const uint8_t* curd);

}  // namespace stepstaff
