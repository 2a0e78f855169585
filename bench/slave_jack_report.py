"""Judges a bench/slave_jack.sh run: every note stepstaff played as a clock
slave against its ideal place in the master's time (the clock the master
meant, unjittered, and the fraction of a clock the note lies past it).

    slave_jack_report.py LOG TICKS STEADY_S JITTER_S RAMP_S HOLD_S

Errors are given as captured less ideal, and less one period more: the
program's JACK port sends what it plays one period after it was played, so
that period is the port's fixed delay, not a timing error.
"""
import statistics
import sys

TICKS_PER_CLOCK = 20  # 480 ticks a quarter


def read_log(path):
    clocks, notes, info, cycles = {}, [], {}, []
    for line in open(path):
        w = line.split()
        if w[0] in ("rate", "period", "start", "stop"):
            info[w[0]] = float(w[1])
        elif w[0] == "cycle":
            cycles.append((int(w[1]), int(w[2])))
        elif w[0] == "clock":
            clocks[int(w[1])] = (int(w[2]), float(w[3]))
        elif w[0] == "midi" and len(w) == 5 and int(w[2], 16) & 0xF0 == 0x90 and int(w[4], 16) > 0:
            notes.append((int(w[1]), int(w[3], 16)))
    return info, clocks, notes, cycles


def server_timing(cycles, rate):
    """How far the server's periods began from a steady grid of frames in
    monotonic time (a least-squares line): its own jitter, in ms."""
    if len(cycles) < 3:
        return None
    f0, t0 = cycles[0]
    xs = [f - f0 for f, _ in cycles]
    ys = [(t - t0) / 1e6 for _, t in cycles]
    mx, my = statistics.mean(xs), statistics.mean(ys)
    sxx = sum((x - mx) ** 2 for x in xs) or 1
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    res = [abs(y - (my + slope * (x - mx))) for x, y in zip(xs, ys)]
    return slope * rate / 1000, statistics.median(res), pct(res, 99), max(res)


def pct(xs, p):
    xs = sorted(xs)
    return xs[min(len(xs) - 1, int(p / 100 * len(xs)))]


def main(log, ticks_path, steady, jitter, ramp, hold):
    info, clocks, notes, cycles = read_log(log)
    rate, period, start = info["rate"], info["period"], info["start"]
    ms = 1000 / rate
    sent = {0: start}
    meant = {0: start}
    for k, (s, m) in clocks.items():
        sent[k], meant[k] = s, m
    song = [tuple(map(int, l.split())) for l in open(ticks_path)]
    bounds = [("steady 120 bpm", 0, steady), ("jitter +-2 ms", steady, steady + jitter),
              ("ramp to the end tempo", steady + jitter, steady + jitter + ramp),
              ("end tempo, held", steady + jitter + ramp, steady + jitter + ramp + hold)]
    seg = {name: ([], []) for name, _, _ in bounds}  # on a clock, between clocks
    wrong_pitch = early = unestimated = 0
    timeline = []  # (seconds, signed error less the port delay, ms)
    last = max(clocks)
    for (tick, pitch), (frame, got) in zip(song, notes):
        c, part = divmod(tick, TICKS_PER_CLOCK)
        if c + 1 > last:
            break
        if got != pitch:
            wrong_pitch += 1
        ideal = meant[c] + (meant[c + 1] - meant[c]) * part / TICKS_PER_CLOCK
        err = (frame - ideal) * ms
        if frame - period < sent[c]:
            early += 1
        if tick <= 2 * TICKS_PER_CLOCK:
            unestimated += 1  # before the second clock there is no period to go by
            continue
        at = (ideal - start) / rate
        timeline.append((at, err - period * ms))
        for name, a, b in bounds:
            if a <= at < b:
                seg[name][part != 0].append(err)
    print("rate %d Hz, period %d frames (%.2f ms); %d clocks, %d notes captured, %d in the song within the clocks"
          % (rate, period, period * ms, last, len(notes), sum(1 for t, _ in song if t // TICKS_PER_CLOCK < last)))
    st = server_timing(cycles, rate)
    if st:
        print("the server's periods against the monotonic clock: %.6f s a second of frames; off a steady grid"
              " by median %.3f, p99 %.3f, worst %.3f ms" % st)
    print("notes with a wrong pitch (out of order or lost): %d; played before the clock at or before them: %d"
          % (wrong_pitch, early))
    print("notes before the second clock (no period yet, played on the clocks alone): %d, left out below"
          % unestimated)
    print("%-24s %6s | %-26s | %-26s" % ("", "notes", "error (ms) median p99 worst", "less the port's period"))
    for name, _, _ in bounds:
        for label, e in (("", seg[name][0] + seg[name][1]), ("  on a clock", seg[name][0]),
                         ("  between clocks", seg[name][1])):
            if not e:
                continue
            a = [abs(x) for x in e]
            d = [abs(x - period * ms) for x in e]
            print("%-24s %6d | %7.3f %7.3f %8.3f   | %7.3f %7.3f %8.3f"
                  % (label or name, len(e), statistics.median(a), pct(a, 99), max(a),
                     statistics.median(d), pct(d, 99), max(d)))
    if timeline:
        def mean_between(a, b):
            xs = [e for t, e in timeline if a <= t < b]
            return statistics.mean(xs) if xs else float("nan")
        end = timeline[-1][0]
        print("drift (signed mean error less the port's period): first 10 s of the steady part %+.3f ms, "
              "its last 10 s %+.3f ms; last 10 s of the run (%.0f s in) %+.3f ms"
              % (mean_between(1, 11), mean_between(steady - 10, steady), end, mean_between(end - 10, end + 1)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], *map(float, sys.argv[3:7]))
