"""Writes the song bench/slave_jack.sh plays as a clock slave: slave.mid, at
480 ticks a quarter, notes whose steps are 7, 13 and 30 ticks in turn (no
multiple of a clock's 20 ticks), and slave.ticks, each note's tick and pitch
in playing order.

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
    track = bytes([0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20])  # 120 beats a minute
    ticks = []
    t, i = 0, 0
    while t + 30 < end:
        step, pitch = STEPS[i % 3], PITCHES[i % 3]
        track += vlq(0 if i == 0 else STEPS[(i - 1) % 3] - GATE) + bytes([0x90, pitch, 100])
        track += vlq(GATE) + bytes([0x80, pitch, 0])
        ticks.append((t, pitch))
        t += step
        i += 1
    track += bytes([0, 0xFF, 0x2F, 0])
    head = b"MThd" + bytes([0, 0, 0, 6, 0, 1, 0, 1, 480 >> 8, 480 & 0xFF])
    with open(folder + "/slave.mid", "wb") as f:
        f.write(head + b"MTrk" + len(track).to_bytes(4, "big") + track)
    with open(folder + "/slave.ticks", "w") as f:
        for tick, pitch in ticks:
            f.write("%d %d\n" % (tick, pitch))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
