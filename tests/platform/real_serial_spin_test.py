"""The program on the real machine with its serial port on a pty (letter r):
a MIDI byte left waiting for its partner, then the cable pulled (the pty's
other end closed), and the program neither spins nor ignores SIGTERM: it
idles, says the device went away, and SIGTERM ends it with code 0.

    real_serial_spin_test.py BINARY    (inside real_xvfb_run.sh)
"""
import os
import pty
import signal
import subprocess
import sys
import tempfile
import time
import tty


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def cpu_share(pid, seconds):
    """The share of one CPU the process used over the next seconds."""
    def ticks():
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime
    before = ticks()
    time.sleep(seconds)
    return (ticks() - before) / os.sysconf("SC_CLK_TCK") / seconds


def main():
    binary = sys.argv[1]
    work = tempfile.mkdtemp()
    master, other = pty.openpty()
    tty.setraw(master)
    env = dict(os.environ, STEPSTAFF_SERIAL=os.ttyname(other))
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    err_path = os.path.join(work, "err.txt")
    with open(err_path, "w") as err:
        program = subprocess.Popen([binary, "r"], cwd=work, env=env, stdout=subprocess.DEVNULL, stderr=err)
    os.close(other)
    try:
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^stepstaff$"],
                               capture_output=True, text=True, timeout=60)
        wid = found.stdout.split()[0] if found.stdout.split() else ""
        if not wid:
            fail("no window: " + open(err_path).read())
        time.sleep(3)  # the start-up pauses, then the file selector
        subprocess.run(["xdotool", "windowfocus", "--sync", wid], timeout=30)
        subprocess.run(["xdotool", "key", "Escape"], timeout=30)
        time.sleep(1)
        os.write(master, bytes([0x90, 0x3C]))  # a note-on whose velocity never comes
        time.sleep(0.5)
        share = cpu_share(program.pid, 2)
        if share > 0.5:
            fail("with a byte waiting the program spins (%.0f %% of a CPU)" % (share * 100))
        os.close(master)
        master = -1
        time.sleep(1)
        share = cpu_share(program.pid, 2)
        if share > 0.5:
            fail("on the closed pty the program spins (%.0f %% of a CPU)" % (share * 100))
        said = open(err_path).read()
        if "went away" not in said:
            fail("the closed device was not reported: " + said)
        program.send_signal(signal.SIGTERM)
        try:
            rc = program.wait(10)
        except subprocess.TimeoutExpired:
            fail("SIGTERM did not end the program")
        if rc != 0:
            fail("exit code %d after SIGTERM: %s" % (rc, open(err_path).read()))
    finally:
        if program.poll() is None:
            program.kill()
        if master >= 0:
            os.close(master)
    print("serial spin test passed")


main()
