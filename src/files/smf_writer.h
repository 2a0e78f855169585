// Song records to Standard MIDI File bytes: format 1, one track chunk per song
// track, running status for notes, each gate turned into a note-off.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff {

using Bytes = std::vector<uint8_t>;

// Written at a track's end when notes sound past it, so the file keeps the
// track's length: a sequencer-specific meta event under the non-commercial
// ID 7D. The reader takes its time as the end of the last step.
inline constexpr uint8_t kTrackEndMark[5] = {0xFF, 0x7F, 0x02, 0x7D, 0x01};

// Delta time st (0 to 268,435,455) as a variable-length quantity.
void set_deltime(Bytes& out, uint32_t st);
void write_MThd(Bytes& out, int division);  // format 1, 16 tracks
void write_MTrk(Bytes& out);                // chunk head with a zero length
void write_eot(Bytes& out);                 // FF 2F 00

// The records of one track (its bytes up to, not including, the end-of-track
// byte) as one track chunk, channel c (0-15) in every channel status byte.
void write_track(Bytes& out, const uint8_t* records, long width, int c);

// The channel a track is written on: its slot, or the track's own number when
// it is muted or holds no valid slot, so the file stays valid.
int file_channel(int track, int tch);

// The whole song as file bytes. Records in track0_head are written before
// track 0's own records, as if they stood at its top.
Bytes smf_image(const Bytes& track0_head);

}  // namespace stepstaff
