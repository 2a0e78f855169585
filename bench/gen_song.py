#!/usr/bin/python3
"""Writes a format-1 Standard MIDI File of 16 tracks for the benchmarks.

    bench/gen_song.py OUT.mid [--notes N] [--division D] [--step TICKS] [--schedule FILE]

Track n plays N notes on channel n, one every TICKS ticks (an eighth note,
240 at the default division 480), gate three quarters of the step, pitches
walking up and down an octave from 48 + 2n. Tempo 120 bpm. --schedule writes
every note message with its time from the song's start, one a line:
"microseconds status pitch velocity" (hex bytes), in time order.
"""
import argparse
import struct


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    body = b"".join(events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--notes", type=int, default=600)
    ap.add_argument("--division", type=int, default=480)
    ap.add_argument("--step", type=int, default=240)
    ap.add_argument("--schedule")
    a = ap.parse_args()
    gate = a.step * 3 // 4
    tracks = []
    timed = []  # (tick, track, message)
    for t in range(16):
        ch = t
        ev = [b"\x00\xff\x51\x03" + (500000).to_bytes(3, "big")] if t == 0 else []
        for i in range(a.notes):
            pitch = 48 + 2 * t + abs(i % 24 - 12)
            ev.append(vlq(0 if i == 0 else a.step - gate) + bytes([0x90 | ch, pitch, 80]))
            ev.append(vlq(gate) + bytes([0x80 | ch, pitch, 0]))
            timed.append((i * a.step, t, bytes([0x90 | ch, pitch, 80])))
            timed.append((i * a.step + gate, t, bytes([0x80 | ch, pitch, 0])))
        tracks.append(track(ev))
    with open(a.out, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 1, 16, a.division) + b"".join(tracks))
    if a.schedule:
        with open(a.schedule, "w") as f:
            for tick, _, msg in sorted(timed, key=lambda e: (e[0], e[1])):
                f.write("%d %s\n" % (tick * 500000 // a.division, " ".join("%02x" % b for b in msg)))


if __name__ == "__main__":
    main()
