#!/usr/bin/python3
"""Figures of bench/step_entry_latency.sh: every chord the sender played,
matched with the first change of the window's pixels the X server had after
the chord's note-offs.

    step_entry_latency_report.py SENT WATCH IDLE_FROM TARGET_MS

SENT: the sender's lines ("on I NS", "off I NS", "again I NS", "xrun NS"). WATCH: the
damage watcher's lines ("change NS PIXELS X Y W H MS", "same NS MS");
IDLE_FROM: the number of watcher lines before the quiet wait that precedes
the chords (changes between it and the first chord are counted as idle
changes). All stamps are CLOCK_MONOTONIC nanoseconds.
"""
import math
import sys

LOST = math.inf


def read_sent(path):
    sent = {"on": {}, "off": {}, "again": {}, "xrun": []}
    for line in open(path):
        parts = line.split()
        if parts[0] == "xrun":
            sent["xrun"].append(int(parts[1]))
        else:
            sent[parts[0]][int(parts[1])] = int(parts[2])
    return sent


def read_changes(path, idle_from):
    """(ns, pixels, box) of each change after line idle_from, and for every
    damage event the watcher's stamp less the server's, in ms."""
    changes, lags = [], []
    for n, line in enumerate(open(path)):
        parts = line.split()
        if n < idle_from or not parts or parts[0] not in ("change", "same"):
            continue
        ns = int(parts[1])
        lags.append(ns / 1e6 - int(parts[-1]))
        if parts[0] == "change":
            changes.append((ns, int(parts[2]), tuple(int(v) for v in parts[3:7])))
    return changes, lags


def lost_line(i, on, nxt, changes, xruns):
    """What came near a chord that never showed: the server's xruns from its
    note-on to the next chord, and the left edges of the changed boxes before
    and after it (a chord that was never entered leaves no gap on the staff)."""
    near = [f"{(x - on) / 1e6:+.1f}" for x in xruns if on - 50e6 <= x < nxt]
    before = [c for c in changes if c[0] < on]
    later = next((c for c in changes if c[0] >= nxt), None)
    where = f"x {before[-1][2][0]} before it" if before else "nothing before it"
    if later:
        where += f", x {later[2][0]} at the next change ({(later[0] - on) / 1e6:.1f} ms after its note-on)"
    return f"  lost chord {i}: xruns at {', '.join(near) or 'none'} ms from its note-on; changed boxes: {where}"


def pct(values, p):
    s = sorted(values)
    return s[max(0, -(-len(s) * p // 100) - 1)]


def ms(v):
    return "lost" if v == LOST else f"{v:.2f}"


def row(name, values):
    if not values:
        return f"{name:<40} (none)"
    return (f"{name:<40} median {ms(pct(values, 50)):>6}  p90 {ms(pct(values, 90)):>6}  "
            f"p99 {ms(pct(values, 99)):>6}  max {ms(max(values)):>6}  ms")


def main():
    sent = read_sent(sys.argv[1])
    changes, lags = read_changes(sys.argv[2], int(sys.argv[3]))
    target_ms = float(sys.argv[4])
    chords = sorted(sent["off"])
    first_on = sent["on"][chords[0]] if chords else math.inf
    idle = sum(1 for c in changes if c[0] < first_on)

    from_off, from_on, sizes, lost_lines = [], [], [], []
    lost = after_again = while_held = extra = 0
    for i in chords:
        on, off = sent["on"][i], sent["off"][i]
        again = sent["again"].get(i, math.inf)
        nxt = sent["on"].get(i + 1, math.inf)
        while_held += sum(1 for c in changes if on <= c[0] < off)
        after = [c for c in changes if off <= c[0] < nxt]
        if not after:
            lost += 1
            lost_lines.append(lost_line(i, on, nxt, changes, sent["xrun"]))
            from_off.append(LOST)
            from_on.append(LOST)
            continue
        t, pixels, _ = after[0]
        from_off.append((t - off) / 1e6)
        from_on.append((t - on) / 1e6)
        sizes.append(pixels)
        after_again += t >= again
        extra += len(after) > 1

    print(f"chords played {len(chords)}; shown {len(chords) - lost}; lost (no change before the next chord) {lost}")
    print(f"xruns the sender saw: {len(sent['xrun'])}")
    for line in lost_lines:
        print(line)
    print(f"shown only after the note-offs were sent again: {after_again}")
    print(f"pixel changes while the keys were held: {while_held}; "
          f"while idle before the first chord: {idle}")
    print(f"chords with more than one change before the next chord: {extra}")
    if sizes:
        print(f"pixels changed in a chord's first change: median {pct(sizes, 50)}, fewest {min(sizes)}")
    if lags:
        print(f"watcher's stamp minus the server's (ms clock): median {pct(lags, 50):.2f}, "
              f"max {max(lags):.2f} ms")
    print()
    print("lost chords count as never shown: they rank last in every figure")
    print(row("last note-off sent -> pixels at X", from_off))
    print(row("first note-on sent -> pixels at X", from_on))
    print()
    if not chords:
        print("target: nothing was played: NOT met")
        return
    med = pct(from_off, 50)
    verdict = "met" if med < target_ms and lost == 0 else "NOT met"
    print(f"target: median under {target_ms:g} ms from the note-off, no chord lost: {verdict} "
          f"(median {ms(med)} ms, {lost} lost)")


if __name__ == "__main__":
    main()
