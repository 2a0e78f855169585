"""Writes the songs bench/synth_jack.sh plays: clicks.mid (a woodblock every
250 ms, for onsets) and dense.mid (16 tracks of eighth notes, for the cost)."""
import sys


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def smf(tracks):
    head = b"MThd" + bytes([0, 0, 0, 6, 0, 1, 0, len(tracks), 0, 24])
    return head + b"".join(b"MTrk" + len(t).to_bytes(4, "big") + t for t in tracks)


TEMPO_120 = bytes([0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20])
END = bytes([0, 0xFF, 0x2F, 0])


def notes(channel, program, pitch, count, step, gate, velocity=100):
    t = bytes([0, 0xC0 | channel, program])
    for i in range(count):
        t += vlq(0 if i == 0 else step - gate) + bytes([0x90 | channel, pitch, velocity])
        t += vlq(gate) + bytes([0x80 | channel, pitch, 0])
    return t


def main(folder, seconds):
    count = int(seconds * 4)  # eighth notes at 120 beats a minute: 4 a second
    with open(folder + "/clicks.mid", "wb") as f:
        f.write(smf([TEMPO_120 + notes(0, 115, 72, count, 12, 2) + END]))
    tracks = [TEMPO_120 + notes(0, 0, 48, count, 12, 10) + END]
    tracks += [notes(c, 8 * c, 48 + 2 * c, count, 12, 10, 70) + END for c in range(1, 16)]
    with open(folder + "/dense.mid", "wb") as f:
        f.write(smf(tracks))


main(sys.argv[1], float(sys.argv[2]))
