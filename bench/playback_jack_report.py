#!/usr/bin/python3
"""Judges the three players of one bench/playback_jack.sh run against the song.

  playback_jack_report.py SCHEDULE CAPTURE REFERENCE JACKD_LOG F6_BEFORE_US F6_AFTER_US

SCHEDULE is bench/gen_song.py's list of note messages, CAPTURE and REFERENCE
the files of playback_capture and playback_reference, JACKD_LOG the server's
output, F6_* the monotonic clock (microseconds) just before and after f6 was
typed. Standard library only.

For each player every captured note message is matched to the song's by
channel, pitch, on or off and occurrence. Its error d is its time less its
time in the song, on the server's frame clock (frame / rate); the player's
latency is the median d, on the system clock, from the song's start (for
stepstaff from the start of the xdotool run that typed f6), jitter is |d - median d|, local jitter |d - the median d of the 32
notes around it| (which leaves out a slow drift of the server), drift the
change of d over the run on the system clock (a line fitted through it).
"""
import re
import statistics
import sys


def note_key(b):
    if len(b) < 3 or not 0x80 <= b[0] <= 0x9F:
        return None
    on = (b[0] & 0xF0) == 0x90 and b[2] != 0
    return (on, b[0] & 0x0F, b[1])


def read_schedule(path):
    per_key, order = {}, []
    for line in open(path):
        p = line.split()
        if len(p) < 4:
            continue
        key = note_key([int(x, 16) for x in p[1:4]])
        if key:
            per_key.setdefault(key, []).append(int(p[0]))
            order.append(int(p[0]))
    return per_key, len(order)


def read_capture(path):
    head, ports, events = {}, {}, {}
    for line in open(path):
        p = line.split()
        if not p:
            continue
        if p[0] == 'ev':
            events.setdefault(int(p[1]), []).append((int(p[2]), int(p[3]), [int(x, 16) for x in p[4:]]))
        elif p[0] == 'port':
            ports[int(p[1])] = p[2]
        else:
            head[p[0]] = p[1:]
    return head, {ports[i]: events.get(i, []) for i in ports}


def read_keyvals(path):
    out = {}
    for line in open(path):
        p = line.split()
        if len(p) == 2:
            out[p[0]] = int(p[1])
    return out


def pct(xs, q):
    if not xs:
        return float('nan')
    s = sorted(xs)
    return s[min(len(s) - 1, int(q * len(s)))]


def fit_slope(xs, ys):
    n = len(xs)
    if n < 2:
        return 0.0
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    return sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx if sxx else 0.0


def judge(name, captured, schedule, rate, origin_us):
    """origin_us: the song's start on JACK's clock, or None to take it from the notes."""
    per_key, total = schedule
    seen, matched, extra = {}, [], 0
    latest, reordered = -1, 0
    for frame, usecs, b in captured:
        key = note_key(b)
        if key is None:
            continue
        i = seen.get(key, 0)
        seen[key] = i + 1
        times = per_key.get(key, [])
        if i >= len(times):
            extra += 1
            continue
        song_us = times[i]
        if song_us < latest:
            reordered += 1
        latest = max(latest, song_us)
        matched.append((song_us, frame, usecs))
    lost = total - len(matched)
    r = {'name': name, 'matched': len(matched), 'lost': lost, 'extra': extra, 'reordered': reordered}
    if not matched:
        return r
    matched.sort()
    song = [m[0] for m in matched]
    d_frames = [m[1] * 1e6 / rate - m[0] for m in matched]  # frame clock, an arbitrary origin
    d_sys = [m[2] - m[0] for m in matched]                 # JACK's microsecond clock
    med = statistics.median(d_frames)
    jit = [abs(d - med) / 1000 for d in d_frames]
    local = []
    for i, d in enumerate(d_frames):
        lo, hi = max(0, i - 16), min(len(d_frames), i + 17)
        local.append(abs(d - statistics.median(d_frames[lo:hi])) / 1000)
    slope = fit_slope(song, d_sys)
    r.update({
        'latency_ms': (statistics.median(d_sys) - origin_us) / 1000 if origin_us is not None else float('nan'),
        'jitter': [pct(jit, 0.5), pct(jit, 0.99), pct(jit, 0.999), max(jit)],
        'local': [pct(local, 0.5), pct(local, 0.99), pct(local, 0.999), max(local)],
        'drift_ms': slope * (song[-1] - song[0]) / 1000,
        'first_s': song[0] / 1e6, 'last_s': song[-1] / 1e6,
    })
    return r


def main():
    sched_path, cap_path, ref_path, log_path, f6a, f6b = sys.argv[1:7]
    schedule = read_schedule(sched_path)
    head, ports = read_capture(cap_path)
    ref = read_keyvals(ref_path)
    rate = int(head['rate'][0])
    period = int(head['period'][0])
    offset = (int(head['clock_offset_us'][0]) + int(head['clock_offset_us'][1])) / 2
    f6 = int(f6a) + offset  # xdotool's start, on JACK's clock
    rows = [judge('stepstaff', ports.get('stepstaff', []), schedule, rate, f6),
            judge('exact frame', ports.get('exact', []), schedule, rate, ref.get('origin_us')),
            judge('period start', ports.get('period_start', []), schedule, rate, ref.get('origin_us'))]

    log = open(log_path, errors='replace').read()
    xruns = len(re.findall(r'XRun', log))
    late_clients = len(re.findall(r'was not finished', log))
    ppm = float('nan')
    if 'cycles' in head:
        c = head['cycles']
        f0, u0, f1, u1 = int(c[2]), int(c[3]), int(c[5]), int(c[6])
        if u1 > u0:
            ppm = ((f1 - f0) * 1e6 / rate / (u1 - u0) - 1) * 1e6
    print('server: %d frames a period (%.2f ms), %s xruns in its log (%d of a late client), %s seen by the '
          'capture; frame clock against the system clock %+.1f ppm'
          % (period, period * 1000 / rate, xruns, late_clients, head.get('xruns', ['?'])[0], ppm))
    print('song: %d note messages; stepstaff\'s latency is from the start of "xdotool key F6" (which ran '
          '%.1f ms): the song\'s first tick, not its first note, on the system clock' % (schedule[1], (int(f6b) - int(f6a)) / 1000))
    print()
    print('player         latency ms   jitter p50    p99  p99.9    max   local p50    p99  p99.9    max'
          '   lost extra reord  drift ms')
    for r in rows:
        if 'jitter' not in r:
            print('  %-12s  nothing captured (lost %d)' % (r['name'], r['lost']))
            continue
        print('  %-12s %10.3f   %10.3f %6.3f %6.3f %6.3f   %9.3f %6.3f %6.3f %6.3f   %4d %5d %5d  %+8.3f'
              % ((r['name'], r['latency_ms']) + tuple(r['jitter']) + tuple(r['local'])
                 + (r['lost'], r['extra'], r['reordered'], r['drift_ms'])))
    for r in rows:
        if r['lost'] and 'last_s' in r:
            print('  %s: %d notes lost; the last matched note is at %.1f s of the song'
                  % (r['name'], r['lost'], r['last_s']))
    print('(jitter and local jitter in ms; drift over the whole run on the system clock)')


if __name__ == '__main__':
    main()
