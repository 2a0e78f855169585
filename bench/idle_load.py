#!/usr/bin/python3
"""Wake-ups, CPU and memory of the stepstaff binary in its window.

    bench/idle_load.py [--jack] [--play SONG.mid] [--seconds N] [--bin PATH] [--out FILE]

Starts an Xvfb display of its own (and, with --jack, a JACK server on the
dummy driver), runs stepstaff in an empty folder (or in a folder holding
SONG.mid, loads it through the selector and plays it with f6 through the
window), waits for it to settle and then samples, over N seconds (10):
the context switches of all its threads (voluntary and not, from
/proc/PID/task/*/status), its CPU time (/proc/PID/stat) and its resident
memory (VmRSS). The figures, with the machine's load average, are appended
to bench/results/idle_load-DATE.txt (or FILE).
"""
import argparse
import datetime
import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS = os.sysconf("SC_CLK_TCK")


def switches(pid):
    total = 0
    per_thread = {}
    for status in glob.glob("/proc/%d/task/*/status" % pid):
        try:
            with open(status) as f:
                text = f.read()
        except OSError:
            continue
        name, count = "?", 0
        tid = status.split("/")[4]
        for line in text.splitlines():
            if line.startswith("Name:"):
                name = line.split(None, 1)[1] if len(line.split()) > 1 else "?"
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                count += int(line.split()[1])
        per_thread["main" if tid == str(pid) else "%s/%s" % (name, tid)] = count
        total += count
    return total, per_thread


def thread_cpu(pid):
    out = {}
    for stat in glob.glob("/proc/%d/task/*/stat" % pid):
        tid = stat.split("/")[4]
        try:
            with open(stat) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        out["main" if tid == str(pid) else tid] = (int(fields[11]) + int(fields[12])) / TICKS
    return out


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def rss_kb(pid):
    """VmRSS and its parts (anonymous, file, shared memory) in kB."""
    parts = {}
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            for key in ("VmRSS", "RssAnon", "RssFile", "RssShmem"):
                if line.startswith(key + ":"):
                    parts[key] = int(line.split()[1])
    return parts


def thread_count(pid):
    return len(os.listdir("/proc/%d/task" % pid))


def start_xvfb(work):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--jack", action="store_true")
    ap.add_argument("--synth", action="store_true",
                    help="with --jack, no outside client on midi_out: the built-in synthesizer plays")
    ap.add_argument("--play")
    ap.add_argument("--edit", type=float, metavar="SECONDS",
                    help="rename the empty song (a change, which the recovery file keeps 3 s later), then "
                         "sample SECONDS after it instead of after the settling time")
    ap.add_argument("--seconds", type=float, default=10)
    ap.add_argument("--settle", type=float, default=3)
    ap.add_argument("--bin", default=os.path.join(ROOT, "build/release/stepstaff"))
    ap.add_argument("--label", default="")
    ap.add_argument("--shot", help="a PNG of the screen after the sample")
    ap.add_argument("--out", default=os.path.join(ROOT, "bench/results",
                                                  "idle_load-%s.txt" % datetime.date.today().isoformat()))
    a = ap.parse_args()
    work = tempfile.mkdtemp(prefix="idle_load.")
    procs = []
    try:
        xvfb, display = start_xvfb(work)
        procs.append(xvfb)
        env = dict(os.environ, DISPLAY=display, JACK_NO_AUDIO_RESERVATION="1")
        for name in ("STEPSTAFF_MIDI_API", "STEPSTAFF_MIDI_IN", "STEPSTAFF_MIDI_OUT", "STEPSTAFF_SCRIPT",
                     "STEPSTAFF_SERIAL"):
            env.pop(name, None)
        if a.jack:
            env["JACK_DEFAULT_SERVER"] = "stepstaff-idle-%d" % os.getpid()
            env["STEPSTAFF_MIDI_API"] = "jack"
            jack = subprocess.Popen(["jackd", "-n", env["JACK_DEFAULT_SERVER"], "--no-realtime", "-d", "dummy",
                                     "-r", "48000", "-p", "256"], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            procs.append(jack)
            for _ in range(150):
                if subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0:
                    break
                time.sleep(0.1)
            if not a.synth:
                # An outside client listens on midi_out, as a synth would.
                dump = subprocess.Popen(["jack_midi_dump"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                procs.append(dump)
                # jack_midi_dump's client is named midi-monitor.
                for _ in range(100):
                    ports = subprocess.run(["jack_lsp"], env=env, capture_output=True, text=True).stdout
                    if "midi-monitor:input" in ports:
                        break
                    time.sleep(0.1)
                else:
                    raise SystemExit("jack_midi_dump's port did not appear")
                env["STEPSTAFF_MIDI_OUT"] = "midi-monitor:input"
        else:
            env["JACK_DEFAULT_SERVER"] = "stepstaff-idle-none-%d" % os.getpid()  # no server: no MIDI
        songs = os.path.join(work, "songs")
        os.mkdir(songs)
        if a.play:
            shutil.copy(a.play, os.path.join(songs, os.path.basename(a.play)))
        prog = subprocess.Popen([a.bin], cwd=songs, env=env, stdout=subprocess.DEVNULL,
                                stderr=open(os.path.join(work, "stepstaff.log"), "w"))
        procs.append(prog)
        time.sleep(a.settle)
        found = subprocess.run(["xdotool", "search", "--sync", "--pid", str(prog.pid)], env=env,
                               capture_output=True, text=True, timeout=30).stdout.split()
        if not found:
            raise SystemExit("no window of stepstaff's found")

        def xdo(*keys):
            subprocess.run(["xdotool", "windowfocus", "--sync", found[0]], env=env, check=True, timeout=30)
            for k in keys:
                subprocess.run(["xdotool", "key", k], env=env, check=True, timeout=30)
                time.sleep(0.3)
        if a.play:
            xdo("Down", "Down", "Return")  # the selector lists new_file, . and .. first
            time.sleep(a.settle)
            xdo("F6")
            time.sleep(1)
        else:
            xdo("Escape")  # the selector gives way to an empty song in the editor
            time.sleep(a.settle)
            if a.edit is not None:
                xdo("F3", "x", "Return")
                time.sleep(a.edit)
        if prog.poll() is not None:
            raise SystemExit("stepstaff ended: " + open(os.path.join(work, "stepstaff.log")).read())
        s0, per0 = switches(prog.pid)
        tc0 = thread_cpu(prog.pid)
        c0 = cpu_seconds(prog.pid)
        t0 = time.monotonic()
        time.sleep(a.seconds)
        s1, per = switches(prog.pid)
        tc1 = thread_cpu(prog.pid)
        c1 = cpu_seconds(prog.pid)
        t1 = time.monotonic()
        rss = rss_kb(prog.pid)
        if a.shot:
            sys.path.insert(0, os.path.join(ROOT, "tests/e2e"))
            import real_images
            xwd = os.path.join(work, "shot.xwd")
            subprocess.run("xwd -root -display %s > %s" % (display, xwd), shell=True, env=env)
            real_images.write_png(real_images.read_xwd(xwd), a.shot)
        threads = thread_count(prog.pid)
        span = t1 - t0
        load = open("/proc/loadavg").read().split()[:3]
        what = ("playing %s" % os.path.basename(a.play)) if a.play else "idle, editor open"
        if a.edit is not None:
            written = os.path.exists(os.path.join(songs, ".stepstaff-recover.mid"))
            what += ", song renamed %.1f s before the sample (recovery file %s after it)" % (
                a.edit, "written" if written else "not written")
        line = ("%s %s%s%s: %.1f wake-ups/s (context switches of all threads), CPU %.2f %% of a core, "
                "RSS %.1f MB (anonymous %.1f, files %.1f, shared memory %.1f), %d threads; %.0f s sampled; load average %s (other builds share this machine)"
                % (datetime.datetime.now().strftime("%Y-%m-%d %H:%M"), a.label + " " if a.label else "", what,
                   (", JACK dummy server 256 frames, " + ("built-in synthesizer" if a.synth else "jack_midi_dump on midi_out"))
                   if a.jack else ", no MIDI", (s1 - s0) / span,
                   100 * (c1 - c0) / span, rss.get("VmRSS", 0) / 1024, rss.get("RssAnon", 0) / 1024,
                   rss.get("RssFile", 0) / 1024, rss.get("RssShmem", 0) / 1024, threads, span, " ".join(load)))
        print(line)
        busy = {k: v - per0.get(k, 0) for k, v in per.items() if v - per0.get(k, 0) > 0}
        detail = "  per thread over the sample: " + ", ".join("%s %d" % kv for kv in sorted(busy.items()))
        cpu_detail = ", ".join("%s %.1f %%" % (k, 100 * (v - tc0.get(k, 0)) / a.seconds)
                               for k, v in sorted(tc1.items()) if v - tc0.get(k, 0) > 0)
        detail += "; CPU per thread: " + cpu_detail
        print(detail)
        os.makedirs(os.path.dirname(a.out), exist_ok=True)
        with open(a.out, "a") as f:
            f.write(line + "\n" + detail + "\n")
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
