// What playback uses from the interface drivers and the status line.
#pragma once
#include "midi/midi_driver.h"
#include "midi/playback_state.h"
#include "score/status_line.h"
