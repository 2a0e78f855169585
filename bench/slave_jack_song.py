"""Writes the song bench/slave_jack.sh plays as a clock slave: slave.mid, at
480 ticks a quarter, notes whose steps are 7, 13 and 30 ticks in turn (no
multiple of a clock's 20 ticks) in four passages on four tracks, and
slave.ticks, each note's tick and pitch in playing order.

    slave_jack_song.py FOLDER QUARTERS
"""
import sys

STEPS = (7, 13, 30)
PITCHES = (60, 62, 64)
GATE = 3


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def main(folder, quarters):
    end = quarters * 480
    ticks = []
    t, i = 0, 0
    while t + 30 < end:
        ticks.append((t, PITCHES[i % 3], STEPS[i % 3]))
        t += STEPS[i % 3]
        i += 1
    # A song track holds some 16,000 notes: the song is cut into four
    # passages, one a track, each starting where the one before ends.
    tracks = []
    per = (len(ticks) + 3) // 4
    for n in range(4):
        part = ticks[n * per:(n + 1) * per]
        track = bytes([0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20]) if n == 0 else b""  # 120 beats a minute
        at = 0
        for tick, pitch, _ in part:
            track += vlq(tick - at) + bytes([0x90 | n, pitch, 100])
            track += vlq(GATE) + bytes([0x80 | n, pitch, 0])
            at = tick + GATE
        track += bytes([0, 0xFF, 0x2F, 0])
        tracks.append(b"MTrk" + len(track).to_bytes(4, "big") + track)
    head = b"MThd" + bytes([0, 0, 0, 6, 0, 1, 0, len(tracks), 480 >> 8, 480 & 0xFF])
    with open(folder + "/slave.mid", "wb") as f:
        f.write(head + b"".join(tracks))
    with open(folder + "/slave.ticks", "w") as f:
        for tick, pitch, _ in ticks:
            f.write("%d %d\n" % (tick, pitch))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
