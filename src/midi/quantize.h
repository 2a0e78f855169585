// Quantize: rounds the step of every note and rest of a track to a multiple
// of a grid, so the notes after it fall on the grid one after the other.
#pragma once

namespace stepstaff {

// The grids the dialog offers, and the one it opens with.
constexpr int kQuantizeGrids[] = {3, 6, 12, 24, 48};
constexpr int kFirstGrid = 3;

// A remainder above this rounds up: 1 for grid 3, else grid / 2 - 1.
int rounding_limit(int grid);
// The step s rounded to the grid.
long quantized_step(long s, int grid);
// Rounds the steps of track ch's notes and rests; steps of 0 (chord members)
// and other records stay. False when a longer step found no room ("no room"
// was reported); the records before it are rounded, the rest as they were.
bool quantize_track(int ch, int grid);

// The quantize dialog; when confirmed the current track is quantized and
// the view goes to its top.
void qontazise();

}  // namespace stepstaff
