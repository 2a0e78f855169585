#!/usr/bin/python3
"""Judges one playback capture against the song's ideal schedule.

  playback_jack_report.py LABEL SCHEDULE CYCLES DUMP JACKD_LOG SUMMARY

SCHEDULE and CYCLES come from playback_jack_bench, DUMP from jack_midi_dump -a,
JACKD_LOG is the server's output. Prints the run's report and appends one JSON
line of its figures to SUMMARY. Standard library only.
"""
import bisect
import json
import re
import statistics
import sys


def read_schedule(path):
    head, events, markers, hist = {}, [], {}, []
    for line in open(path):
        if line.startswith('#'):
            continue
        p = line.split()
        if not p:
            continue
        if p[0] == 'ev':
            events.append(tuple(int(x) for x in p[1:5]))
        elif p[0] == 'marker':
            markers[int(p[1])] = int(p[2])
        elif p[0] == 'timer_hist':
            hist.append((p[1], int(p[2])))
        else:
            head[p[0]] = p[1:]
    return head, events, markers, hist


def read_cycles(path):
    """Every period as the server's clock model gave it: (first frame, start,
    predicted start of the next), JACK microseconds. A reading whose next
    period would start before it, or over 100 ms after it, is torn; so is one
    that does not move on from the one before."""
    cyc = []
    for line in open(path):
        if line.startswith('#'):
            continue
        f, t, nxt = (int(x) for x in line.split())
        if not 0 < nxt - t < 100000:
            continue
        if cyc and (f <= cyc[-1][0] or t <= cyc[-1][1]):
            continue
        cyc.append((f, t, nxt))
    return cyc


def read_dump(path):
    """(capture frame, bytes) in capture order; sysex markers apart."""
    events, marks = [], {}
    pat = re.compile(r'\s*(\d+):((?: [0-9a-f]{2})+)')
    for line in open(path, errors='replace'):
        m = pat.match(line)
        if not m:
            continue
        d = int(m.group(1))
        b = [int(x, 16) for x in m.group(2).split()]
        if len(b) == 6 and b[0] == 0xF0 and b[1] == 0x7D:
            marks[(b[2] << 14) | (b[3] << 7) | b[4]] = d
        else:
            events.append((d, b))
    return events, marks


def xruns(path):
    per_client, total = {}, 0
    for line in open(path, errors='replace'):
        m = re.search(r'client = (\S+) was not finished', line)
        if m:
            per_client[m.group(1)] = per_client.get(m.group(1), 0) + 1
        if 'XRun' in line:
            total += 1
    return total, per_client


class ClockModel:
    """The frame that a client asking the server at a given time is told
    (jack_frame_time): from the latest period begun by then, at the pace
    the server predicted for that period. The board stamps its output so."""

    def __init__(self, cycles, rate, period):
        self.c = cycles
        self.t = [x[1] for x in cycles]
        self.rate = rate
        self.period = period

    def frame_at(self, us):
        i = max(0, bisect.bisect_right(self.t, us) - 1)
        f, t, nxt = self.c[i]
        return f + (us - t) * self.period / (nxt - t)

    def ppm_against_system(self):
        """How much faster the frame count runs than JACK's clock."""
        span_f = (self.c[-1][0] - self.c[0][0]) / self.rate
        span_t = (self.c[-1][1] - self.c[0][1]) / 1e6
        return (span_f / span_t - 1) * 1e6 if span_t > 0 else 0.0


def pct(sorted_vals, p):
    if not sorted_vals:
        return float('nan')
    return sorted_vals[min(len(sorted_vals) - 1, int(p / 100.0 * len(sorted_vals)))]


def anchor(dump_events, marks, probe_marks):
    """Server frame of every captured event, and whether the capture kept its
    count between the markers around it (it counts only the periods it ran)."""
    anchors = sorted((d, probe_marks[s] - d) for s, d in marks.items() if s in probe_marks)
    if not anchors:
        raise SystemExit('no clock markers in the capture: is the probe connected?')
    ds = [a[0] for a in anchors]
    out = []
    for d, b in dump_events:
        i = max(0, bisect.bisect_right(ds, d) - 1)
        off = anchors[i][1]
        clean = i + 1 < len(anchors) and anchors[i + 1][1] == off and d >= ds[i]
        out.append((d + off, b, clean))
    steps = sum(1 for a, b in zip(anchors, anchors[1:]) if a[1] != b[1])
    return out, steps, len(anchors)


def latency_curve(expected, captured, bin_s, tick_s):
    """The latency second by second of the song, from the note-ons whose
    three bytes (channel, pitch, velocity) occur as often in the capture as in
    the song: those pair off one to one however late the song runs."""
    by_e, by_c = {}, {}
    for i, e in enumerate(expected):
        if e['key'][2]:
            by_e.setdefault(e['key'], []).append(i)
    for j, c in enumerate(captured):
        if c['key'][2]:
            by_c.setdefault(c['key'], []).append(j)
    bins = {}
    for k, es in by_e.items():
        cs = by_c.get(k, [])
        if len(cs) != len(es):
            continue
        for i, j in zip(es, cs):
            b = int(expected[i]['tick'] * tick_s / bin_s)
            bins.setdefault(b, []).append(captured[j]['frame'] - expected[i]['frame'])
    curve = {b: statistics.median(v) for b, v in bins.items()}
    known = sorted(curve)

    def at(tick):
        if not known:
            return 0.0
        b = int(tick * tick_s / bin_s)
        if b in curve:
            return curve[b]
        n = bisect.bisect_left(known, b)
        near = [known[m] for m in (n - 1, n) if 0 <= m < len(known)]
        return curve[min(near, key=lambda x: abs(x - b))]
    return at


def match(expected, captured, window, latency_at):
    """Pairs each expected note message with the captured one of the same
    bytes in order, within window frames of the latency at its time."""
    by_key_e, by_key_c = {}, {}
    for i, e in enumerate(expected):
        by_key_e.setdefault(e['key'], []).append(i)
    for j, c in enumerate(captured):
        by_key_c.setdefault(c['key'], []).append(j)
    pairs, lost, extra = [], [], []
    for k, es in by_key_e.items():
        cs = by_key_c.get(k, [])
        a = b = 0
        while a < len(es) and b < len(cs):
            e = expected[es[a]]
            diff = captured[cs[b]]['frame'] - e['frame'] - latency_at(e['tick'])
            if abs(diff) <= window:
                pairs.append((es[a], cs[b]))
                a += 1
                b += 1
            elif diff < 0:
                extra.append(cs[b])
                b += 1
            else:
                lost.append(es[a])
                a += 1
        lost.extend(es[a:])
        extra.extend(cs[b:])
    for k, cs in by_key_c.items():
        if k not in by_key_e:
            extra.extend(cs)
    return pairs, lost, extra


def main():
    label, sched, cycles, dump, jlog, summary = sys.argv[1:7]
    head, ev, probe_marks, hist = read_schedule(sched)
    rate = int(head['sample_rate'][0])
    period = int(head['period'][0])
    tick_ns = float(head['tick_ns'][0])
    origin_us = int(head['origin_ns'][0]) / 1000.0 + int(head['clock_offset_us'][0])
    clock = ClockModel(read_cycles(cycles), rate, period)
    dump_events, marks = read_dump(dump)
    anchored, steps, n_anchors = anchor(dump_events, marks, probe_marks)

    expected = [{'tick': t, 'key': (s, a, b), 'frame': clock.frame_at(origin_us + t * tick_ns / 1000.0)}
                for t, s, a, b in ev]
    captured = [{'frame': f, 'key': tuple(b[:3]), 'clean': clean, 'order': n}
                for n, (f, b, clean) in enumerate(anchored) if len(b) == 3 and 0x90 <= b[0] <= 0x9F]
    latency_at = latency_curve(expected, captured, 1.0, tick_ns / 1e9)
    pairs, lost, extra = match(expected, captured, 0.5 * rate, latency_at)
    pairs.sort(key=lambda p: captured[p[1]]['order'])

    # Reordered: a message captured after one that the song puts later.
    reordered, latest = 0, -1
    for i, j in pairs:
        t = expected[i]['tick']
        if t < latest:
            reordered += 1
        latest = max(latest, t)

    to_ms = 1000.0 / rate
    # (ideal time in seconds, error in frames, judged) per matched message.
    errs = [(expected[i]['tick'] * tick_ns / 1e9, captured[j]['frame'] - expected[i]['frame'], captured[j]['clean'])
            for i, j in pairs]
    clean = [e for e in errs if e[2]]
    use = clean if clean else errs
    lat = statistics.median([e[1] for e in use]) if use else float('nan')
    jit = sorted(abs(e[1] - lat) * to_ms for e in use)
    jit_all = sorted(abs(e[1] - lat) * to_ms for e in errs)
    # Around each second's own median instead: the jitter without the drift.
    local = {}
    for e in use:
        local.setdefault(int(e[0]), []).append(e[1])
    local_med = {s: statistics.median(v) for s, v in local.items()}
    jit_local = sorted(abs(e[1] - local_med[int(e[0])]) * to_ms for e in use)

    # Drift: the latency over the song's last stretch against its first.
    song_s = float(head['song_seconds'][0])
    win = min(10.0, song_s / 4)
    first = [e[1] for e in use if e[0] < win]
    last = [e[1] for e in use if e[0] > song_s - win]
    drift = (statistics.median(last) - statistics.median(first)) * to_ms if first and last else float('nan')
    # And the slope of a straight line through all of them.
    slope_ppm = float('nan')
    if len(use) > 2:
        xs = [e[0] for e in use]
        ys = [e[1] / rate for e in use]
        mx, my = sum(xs) / len(xs), sum(ys) / len(ys)
        sxx = sum((x - mx) ** 2 for x in xs)
        if sxx > 0:
            slope_ppm = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx * 1e6

    total_x, per_client = xruns(jlog)
    # Lost messages that fall where the capture missed periods.
    unclean_spans = []
    an = sorted((probe_marks[s], probe_marks[s] - d) for s, d in marks.items() if s in probe_marks)
    for (fa, oa), (fb, ob) in zip(an, an[1:]):
        if oa != ob:
            unclean_spans.append((fa, fb))
    starts = [s[0] for s in unclean_spans]

    def in_unclean(frame):
        k = bisect.bisect_right(starts, frame) - 1
        return k >= 0 and unclean_spans[k][0] <= frame <= unclean_spans[k][1]
    lost_cut = sum(1 for i in lost if in_unclean(expected[i]['frame'] + lat))

    timer_late = [float(x) for x in head.get('timer_late_us', ['nan'] * 4)]
    busy = [float(x) for x in head.get('timer_tick_busy_us', ['nan'] * 4)]
    p99 = pct(jit, 99)
    res = {
        'label': label, 'period': period, 'rate': rate, 'song_seconds': float(head['song_seconds'][0]),
        'expected': len(expected), 'captured': len(captured), 'matched': len(pairs), 'lost': len(lost),
        'lost_where_capture_missed_periods': lost_cut, 'extra': len(extra), 'reordered': reordered,
        'latency_ms': lat * to_ms, 'jitter_p50_ms': pct(jit, 50), 'jitter_p99_ms': p99,
        'jitter_p999_ms': pct(jit, 99.9), 'jitter_max_ms': jit[-1] if jit else float('nan'),
        'jitter_all_p99_ms': pct(jit_all, 99), 'jitter_local_p99_ms': pct(jit_local, 99),
        'jitter_local_max_ms': jit_local[-1] if jit_local else float('nan'), 'jitter_all_max_ms': jit_all[-1] if jit_all else float('nan'),
        'judged': len(use), 'drift_ms': drift, 'slope_ppm': slope_ppm,
        'idle_cpu': float(head['idle_cpu_percent'][0]), 'play_cpu': float(head['play_cpu_percent'][0]),
        'timer_late_us': timer_late, 'timer_busy_us': busy, 'timer_skipped': int(head['timer_skipped'][0]),
        'timer_drift_ns': int(head['timer_drift_ns'][0]), 'timer_realtime': head['timer_realtime'][0],
        'xruns': total_x, 'xruns_by_client': per_client, 'capture_steps': steps, 'markers': n_anchors,
        'jack_clock_ppm': clock.ppm_against_system(),
        'clock_slew_us': int(head['clock_offset_end_us'][0]) - int(head['clock_offset_us'][0]),
    }
    with open(summary, 'a') as s:
        s.write(json.dumps(res) + '\n')

    def verdict(ok):
        return 'met' if ok else 'MISSED'
    ms = '%.3f ms'
    print('== %s: %d-frame period at %d Hz (%.3f ms), %.0f s song, %d note messages' % (
        label, period, rate, period * to_ms, res['song_seconds'], len(expected)))
    print('  latency (median offset)      ' + ms % res['latency_ms'] + '   (one period of the board is %.3f ms)' % (period * to_ms))
    print('  jitter |error - median|      p50 %.3f  p99 %.3f  p99.9 %.3f  worst %.3f ms   [p99 < 0.5 ms: %s]' % (
        res['jitter_p50_ms'], p99, res['jitter_p999_ms'], res['jitter_max_ms'], verdict(p99 < 0.5)))
    print('    judged on %d messages where the capture kept its frame count; over all %d: p99 %.3f, worst %.3f ms' % (
        len(use), len(errs), res['jitter_all_p99_ms'], res['jitter_all_max_ms']))
    print('    around each second\'s own median (the drift taken out): p50 %.3f  p99 %.3f  p99.9 %.3f  worst %.3f ms' % (
        pct(jit_local, 50), pct(jit_local, 99), pct(jit_local, 99.9), res['jitter_local_max_ms']))
    print('  lost %d (of them where the capture missed periods: %d), extra %d, reordered %d   [none: %s]' % (
        len(lost), lost_cut, len(extra), reordered, verdict(not lost and not extra and not reordered)))
    print('  drift, last %.0f s against first: %+.3f ms   [under 1 ms: %s]; slope %+.2f ppm' % (
        win, drift, verdict(abs(drift) < 1.0), slope_ppm))
    skipped_ms = res['timer_skipped'] * tick_ns / 1e6
    print('    song time lost to timer periods skipped after stalls: %.3f ms' % skipped_ms)
    print('  timer wake-up lateness       p50 %.1f  p99 %.1f  p99.9 %.1f  worst %.1f us; SCHED_FIFO %s; periods skipped %d; grid drift %d ns' % (
        *timer_late, res['timer_realtime'], res['timer_skipped'], res['timer_drift_ns']))
    print('    histogram: ' + '  '.join('%s us: %d' % h for h in hist))
    print('  time in the tick             p50 %.1f  p99 %.1f  p99.9 %.1f  worst %.1f us' % tuple(busy))
    print('  CPU of the process           idle %.2f %%  playing %.2f %% (of one core)' % (res['idle_cpu'], res['play_cpu']))
    print('  JACK server: %d xrun lines; periods not finished by client: %s' % (
        total_x, ', '.join('%s %d' % kv for kv in sorted(per_client.items())) or 'none'))
    healthy = abs(res['jack_clock_ppm']) < 1000 and not per_client
    print('  the server %s' % ('kept time: its frame clock ran with the system clock and every client ran every period'
                               if healthy else 'did NOT keep time (frame clock off the system clock or clients '
                               'missing periods): the figures above show the server and the machine more than the program'))
    print('  capture frame count re-tied %d times over %d markers; JACK frame clock %+.1f ppm against the system clock; CLOCK_MONOTONIC moved %+d us against JACK time' % (
        steps, n_anchors, res['jack_clock_ppm'], -res['clock_slew_us']))


if __name__ == '__main__':
    main()
