// The channel-message dialog: a value, then a step.
#include "platform/keyboard.h"
#include "score/control_dialogs.h"
#include "score/control_records.h"
#include "score/key_scan.h"
#include "score/value_prompt.h"
#include "screen/color.h"

namespace stepstaff {

namespace {

namespace sc = platform::scan;

struct ChannelKind {
  uint8_t key;
  const char* title;
  uint8_t kind;
  int controller;  // the first data byte; -1: the value is
  int max_value;
};

// Pitch bend takes the whole 14-bit range (8192 the centre), sent low
// seven bits first.
constexpr ChannelKind kKinds[] = {
    {sc::kP, "program change", 0xC0, -1, 127},
    {sc::kB, "pitch bender", 0xE0, -1, 16383},
    {sc::kL, "channel key pressure", 0xD0, -1, 127},
    {sc::kD, "modulation depth", 0xB0, 1, 127},
    {sc::kH, "breath control", 0xB0, 2, 127},
    {sc::kF, "foot control", 0xB0, 4, 127},
    {sc::kO, "portamento time", 0xB0, 5, 127},
    {sc::kV, "main volume", 0xB0, 7, 127},
};

const ChannelKind* kind_of(uint8_t key) {
  for (const ChannelKind& k : kKinds)
    if (k.key == key) return &k;
  return nullptr;
}

RecordBytes record_of(const ChannelKind& k, int value, uint32_t step) {
  if (k.controller >= 0) return channel_record(k.kind, uint8_t(k.controller), uint8_t(value), step);
  return channel_record(k.kind, uint8_t(value % 128), uint8_t(value / 128), step);
}

}  // namespace

void ctrl_write(uint8_t key) {
  const ChannelKind* k = kind_of(key);
  if (!k) return;
  int16_t value = 0;
  uint32_t step = 0;
  {
    ValuePrompt prompt(TWINDOW(21, 6, 32, 3), C_empty, 3, k->title, 0);
    entry_colour();
    clear_keybuffer();
    if (prompt.ask_int(2, 2, "value=", &value) <= 0 || value > k->max_value) return;
    if (!prompt.ask_step(20, &step)) return;
  }
  insert_control(record_of(*k, value, step));
}

}  // namespace stepstaff
