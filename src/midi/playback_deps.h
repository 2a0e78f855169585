// What playback uses from the interface drivers.
#pragma once
#include "midi/midi_driver.h"
#include "midi/playback_state.h"
