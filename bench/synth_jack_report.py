"""Figures of bench/synth_jack.sh from its work folder."""
import array
import sys

work, seconds = sys.argv[1], float(sys.argv[2])


def capture(name):
    samples = array.array("f")
    with open(f"{work}/{name}/cap.raw", "rb") as f:
        samples.frombytes(f.read())
    cycles, ons, info = [], [], ""
    for line in open(f"{work}/{name}/cap.log"):
        w = line.split()
        if w[0] == "midi" and len(w) == 5 and w[2][0] == "9" and w[4] != "00":
            ons.append(int(w[1]))
        elif w[0] == "cycle":
            cycles.append((int(w[1]), int(w[2])))
        elif w[0] == "start":
            info = line.strip()
    return samples, cycles, ons, info


def index_of(cycles, frame):
    """Where the sample of a server frame is in the capture (None: not captured)."""
    best = None
    for f, s in cycles:
        if f <= frame:
            best = s + frame - f
    return best


def pct(values, p):
    s = sorted(values)
    return s[max(0, -(-len(s) * p // 100) - 1)] if s else float("nan")


def onset(x, at, rate):
    """First sample from 10 ms before at that rises well above the 20 ms before it."""
    lead, window = rate // 100, rate // 50
    begin = max(0, at - lead)
    prior = max((abs(v) for v in x[max(0, begin - window):begin]), default=0.0)
    level = max(1e-3, 8 * prior)
    for i in range(begin, min(len(x), at + rate // 10)):
        if abs(x[i]) >= level:
            return i
    return None


rate = 48000
x, cycles, ons, info = capture("clicks")
print(f"\n== clicks: a woodblock every 250 ms, {len(ons)} note-ons on stepstaff:midi_out; capture {info}")
errors, onsets, missing = [], [], 0  # onsets: server frames
for frame in ons:
    at = index_of(cycles, frame)
    i = onset(x, at, rate) if at is not None else None
    if i is None:
        missing += 1
        continue
    onsets.append(frame + i - at)
    errors.append((i - at) * 1000 / rate)
if errors:
    med = pct(errors, 50)
    jitter = [abs(e - med) for e in errors]
    print(f"  onset in out_l - note-on frame on midi_out: median {med:+.3f} ms  p99 {pct(errors, 99):+.3f} ms"
          f"  (of {len(errors)}; no sound found for {missing})")
    print(f"  |error - median|: p50 {pct(jitter, 50):.3f}  p99 {pct(jitter, 99):.3f}  worst {max(jitter):.3f} ms")
    gaps = [(b - a) * 1000 / rate - 250 for a, b in zip(onsets, onsets[1:])]
    if gaps:
        g = [abs(v) for v in gaps]
        print(f"  onset spacing against 250 ms: p50 {pct(g, 50):.3f}  p99 {pct(g, 99):.3f}  worst {max(g):.3f} ms")
    print("  (the capture missed periods the server ran without it; onsets are placed by the server's frame count)")
else:
    print(f"  no onsets measured (no sound found for {missing})")

for name, what in (("dense", "through the synthesizer"), ("dense_midi", "to a MIDI port (no synthesizer)")):
    idle, playing = (int(v) / 100 for v in open(f"{work}/{name}/cpu").read().split()[1::2])
    print(f"\n== 16 tracks {what}: CPU of the process, % of one core: idle {idle:.1f}  playing {playing:.1f}")
said = [l for l in open(f"{work}/dense_midi/stepstaff.log") if "MIDI out" in l]
if not said or "synthcap" not in said[0]:
    print("\nthe comparison run did not connect to synthcap:midi (a busy server?): no audio cost figure")
    sys.exit(0)
synth = [int(v) / 100 for v in open(f"{work}/dense/cpu").read().split()[1::2]]
plain = [int(v) / 100 for v in open(f"{work}/dense_midi/cpu").read().split()[1::2]]
print(f"\naudio cost of the 16-track song: {synth[1] - plain[1]:.1f} % of one core "
      f"(playing with the synthesizer minus playing to a port); idle synthesizer {synth[0] - plain[0]:.1f} %")
