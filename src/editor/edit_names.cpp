#include "editor/edit_names.h"

#include <iterator>

#include "platform/keyboard.h"
#include "tools/event_list.h"

namespace stepstaff {

namespace {

namespace sc = platform::scan;

struct EditName {
  const KeyTable* table;
  uint8_t key;
  const char* name;
};

const EditName kNames[] = {
    {&Plain_keys, sc::kBs, "delete"},
    {&Plain_keys, sc::kDel, "delete"},
    {&Plain_keys, sc::kIns, "insert"},
    {&Plain_keys, sc::kSpace, "re-length"},
    {&Plain_keys, sc::kF2, "save"},  // the first save puts the tempo, key and meter in
    {&Plain_keys, sc::kF3, "rename"},
    {&Plain_keys, sc::kF5, "sub command"},
    {&Plain_keys, sc::kF9, "recording"},
    {&Plain_keys, sc::kF10, "settings"},
    {&Shift_keys, sc::kUp, "event list edit"},
    {&Shift_keys, sc::kDown, "event list edit"},
    {&Ctrl_keys, sc::kP, "program change"},
    {&Ctrl_keys, sc::kB, "pitch bend"},
    {&Ctrl_keys, sc::kL, "channel pressure"},
    {&Ctrl_keys, sc::kD, "modulation"},
    {&Ctrl_keys, sc::kH, "breath control"},
    {&Ctrl_keys, sc::kF, "foot control"},
    {&Ctrl_keys, sc::kO, "portamento time"},
    {&Ctrl_keys, sc::kV, "main volume"},
    {&Ctrl_keys, sc::kW, "control switch"},
    {&Ctrl_keys, sc::kT, "tempo"},
    {&Ctrl_keys, sc::kE, "exclusive"},
    {&Ctrl_keys, sc::kX, "text"},
    {&Ctrl_keys, sc::kR, "repeat"},
    {&Ctrl_keys, sc::kS, "repeat start"},
    {&Grph_keys, sc::kC, "copy area"},
    {&Grph_keys, sc::kU, "octave up area"},
    {&Grph_keys, sc::kD, "octave down area"},
    {&Grph_keys, sc::kL, "level change"},
    {&Grph_keys, sc::kDel, "delete area"},
    {&Grph_keys, sc::kT, "track channel"},
    {&Grph_keys, sc::kM, "mark"},
};

}  // namespace

const char* edit_name(const KeyTable& table, uint8_t key) {
  for (const EditName& n : kNames)
    if (n.table == &table && n.key == key) return n.name;
  // The digits type a value into the event list's field.
  const KeyCommand* c = find_key(table, key);
  return c && c->run == list_digit ? "event list edit" : nullptr;
}

}  // namespace stepstaff
