#!/usr/bin/python3
"""Judges one recording run: the records the program made against the rhythm
that was played into it, and the metronome clicks it sent against the beat,
all on the server's clock (the frames' times, as the server maps them).

    record_jack_report.py LABEL PLAYER_LOG RECORDS
"""
import math
import statistics
import sys


def pct(values, p):
    if not values:
        return float('nan')
    v = sorted(values)
    return v[max(0, math.ceil(p / 100 * len(v)) - 1)]


def read(path):
    kv, rows = {}, []
    for line in open(path):
        w = line.split()
        if not w:
            continue
        if w[0] in ('played', 'heard', 'rec'):
            rows.append((w[0], [int(x) for x in w[1:]]))
        else:
            kv[w[0]] = w[1]
    return kv, rows


def main():
    label, player_log, records = sys.argv[1:4]
    pk, prows = read(player_log)
    rk, rrows = read(records)
    rate, period = int(pk['rate']), int(pk['period'])
    division, tempo = int(rk['division']), int(rk['tempo'])
    ms_per_tick = tempo / 1000 / division
    ticks_per_us = division / tempo

    # Played notes in the order of their note-ons, each with its release.
    played, open_notes = [], {}
    for kind, (frame, status, note, vel, us) in prows:
        if kind != 'played':
            continue
        if status == 0x90 and vel > 0:
            open_notes[note] = len(played)
            played.append([us, None, note])
        elif note in open_notes:
            played[open_notes.pop(note)][1] = us
    recs = [r for kind, r in rrows if kind == 'rec']

    print('%s: Division %d, %d frames a period at %d Hz (%.3f ms), one tick %.3f ms' % (
        label, division, period, rate, period * 1000 / rate, ms_per_tick))
    print('  played %d notes, recorded %d, ring lost %s, timer real-time %s, periods skipped %s' % (
        len(played), len(recs), rk.get('lost'), rk.get('timer_realtime'), rk.get('timer_skipped')))
    n = min(len(played), len(recs))
    wrong = sum(1 for i in range(n) if recs[i][0] != played[i][2])
    if wrong:
        print('  %d recorded notes have another pitch than the note played at their place' % wrong)

    onset_err, gate_err = [], []
    at = 0
    offsets = []
    for i in range(n):
        offsets.append(at - (played[i][0] - played[0][0]) * ticks_per_us)
        if played[i][1] is not None:
            gate_err.append(recs[i][2] - (played[i][1] - played[i][0]) * ticks_per_us)
        at += recs[i][3]
    base = statistics.median(offsets) if offsets else 0
    onset_err = [o - base for o in offsets]
    # The last note's gate and step end at the stop, not at a release played.
    if gate_err and played[n - 1][1] is None:
        gate_err.pop()

    def line(name, errs):
        a = [abs(e) for e in errs]
        within = sum(1 for e in a if e <= 1.0)
        print('  %-7s error ticks: median %.2f  p99 %.2f  worst %.2f   ms: median %.3f  p99 %.3f  worst %.3f'
              '   within one tick: %d of %d' % (name, statistics.median(a) if a else float('nan'), pct(a, 99),
                                                 max(a) if a else float('nan'),
                                                 (statistics.median(a) if a else float('nan')) * ms_per_tick,
                                                 pct(a, 99) * ms_per_tick, (max(a) if a else float('nan')) * ms_per_tick,
                                                 within, len(a)))
        return within == len(a)

    ok_on = line('onset', onset_err)
    ok_gate = line('gate', gate_err)

    clicks = [r[4] for kind, r in prows if kind == 'heard' and r[1] & 0xF0 == 0x90 and r[2] == 0x44 and r[3] > 0]
    beats = [round((t - clicks[0]) / tempo) for t in clicks] if clicks else []
    dev = [(t - clicks[0] - k * tempo) / 1000 for k, t in zip(beats, clicks)]
    jit = [abs(d - statistics.median(dev)) for d in dev] if dev else []
    accents = [r[3] for kind, r in prows if kind == 'heard' and r[1] & 0xF0 == 0x90 and r[2] == 0x44 and r[3] > 0]
    # The capture may join after the first clicks: the accents' phase is
    # taken from the first accent heard.
    first = next((k for k, v in zip(beats, accents) if v == 0x40), None)
    accent_ok = first is not None and all((v == 0x40) == (k % 4 == first % 4) for k, v in zip(beats, accents))
    missing = (beats[-1] + 1 - len(clicks)) if clicks else 0
    if jit:
        print('  clicks %d against the beat grid: jitter ms p50 %.3f  p99 %.3f  worst %.3f, drift over the run %+.3f ms,'
              ' accents every fourth: %s, beats without a click: %d' % (
                  len(clicks), statistics.median(jit), pct(jit, 99), max(jit), dev[-1],
                  'yes' if accent_ok else 'no', missing))
    else:
        print('  no clicks heard')
    ok = ok_on and len(recs) == len(played) and not wrong and jit and pct(jit, 99) < 0.5
    print('  targets (every onset within one tick, click jitter p99 under 0.5 ms): %s' % ('met' if ok else 'not met'))


main()
