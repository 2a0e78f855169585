"""Runs the program on the real machine the way a user does and checks what
the user would see, hear and find on disk.

    real_session.py SCENARIO BINARY PEER CLOSER

The program runs in a virtual X display (Xvfb) with a JACK server of the
test's own (dummy driver); PEER (real_midi_peer) plays the MIDI keyboard into
the program's input and listens to its output like a synth; keys go in with
xdotool; CLOSER (real_close_window) asks the window to close as a window
manager does.  Every screen check waits until the window shows exactly what
the simulated machine shows after the same input, so the real paths (SDL
window, JACK ports, files in a real directory) are held to the behaviour the
headless tests pin down.

Exit code 0 when the scenario passes, 1 with a message when it fails.  On a
failure the screens and logs stay in the work directory the message names.
"""
import os
import pty
import queue
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import real_images  # noqa: E402

SCREEN_WAIT_S = 30  # generous: a busy machine may start slowly
ATTEMPTS = 3
DEFAULT_SCALE = 2  # the window's size when STEPSTAFF_SCALE is not set
SKIPPED = 77  # CTest's SKIP_RETURN_CODE
X_KEYS = {"esc": "Escape", "enter": "Return", "bs": "BackSpace", "del": "Delete",
          "space": "space", "up": "Up", "down": "Down", "left": "Left", "right": "Right",
          "home": "Home", "help": "End", "rollup": "Next", "rolldown": "Prior",
          "ins": "Insert", "tab": "Tab", "xfer": "F12", "nfer": "F11",
          # PC-98 keys by where they sit on a US keyboard
          "-": "minus", "^": "equal", "@": "bracketleft", "[": "bracketright",
          ";": "semicolon", ":": "apostrophe", "]": "backslash", ",": "comma",
          ".": "period", "/": "slash"}
X_MODIFIERS = {"shift": "shift", "ctrl": "ctrl", "grph": "alt"}


class Failure(Exception):
    pass


def x_key(name):
    if name.startswith("f") and name[1:].isdigit():
        return name.upper()
    if name.startswith("kp") and name[2:].isdigit():
        return "KP_" + name[2:]
    return X_KEYS.get(name, name)


class Session:
    """The processes of one run; stop() ends every one of them."""

    def __init__(self, binary, peer, closer):
        self.binary, self.peer_bin, self.closer = binary, peer, closer
        self.dir = tempfile.mkdtemp(prefix="stepstaff_real_")
        self.procs = []
        self.jack_name = None
        self.jack = None
        self.serial = None  # the pty end that stands for the MIDI cable
        self.peer = None
        self.peer_lines = queue.Queue()
        self.received = []  # MIDI messages that reached the peer, as lists of bytes
        self.program = None
        self.wid = None
        self.display = None
        self.scale = 1  # window pixels per screen pixel
        self.start_display()

    # --- processes -------------------------------------------------------
    def start_display(self):
        """A virtual X display of the run's own.  Xvfb picks a free display
        number itself (-displayfd), so parallel runs from other checkouts
        never race for one as xvfb-run -a can."""
        r, w = os.pipe()
        log = open(os.path.join(self.dir, "xvfb.log"), "w")
        self.spawn(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1200x24",
                    "-nolisten", "tcp", "-noreset"], pass_fds=(w,), stdout=log,
                   stderr=subprocess.STDOUT)
        os.close(w)
        number = b""
        with os.fdopen(r, "rb") as f:
            number = f.readline().strip()
        if not number:
            raise Failure("Xvfb did not start: " + self.read("xvfb.log"))
        self.display = ":" + number.decode()

    def spawn(self, args, **kw):
        # setpriv (util-linux) sends the process SIGTERM when this script
        # dies, however it dies (a test timeout kills it outright).
        p = subprocess.Popen(["setpriv", "--pdeathsig", "TERM", *args], cwd=self.dir,
                             start_new_session=True, **kw)
        self.procs.append(p)
        return p

    def x(self, args, **kw):
        """Runs an X client on the run's display."""
        return subprocess.run(args, env=self.env(), **kw)

    def stop(self):
        """Ends every process of the run.  The JACK server goes first: it
        ends at once then, while after its clients have gone it takes
        seconds, and a server that is killed leaves its entry in libjack's
        machine-wide registry of only eight servers."""
        if self.peer and self.peer.poll() is None:
            try:
                self.peer.stdin.write("quit\n")
                self.peer.stdin.flush()
            except OSError:
                pass
        rest = [p for p in reversed(self.procs) if p is not self.jack]
        for p in ([self.jack] if self.jack else []) + rest:
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()

    def env(self, **extra):
        env = dict(os.environ)
        env.update({"JACK_NO_AUDIO_RESERVATION": "1", "DISPLAY": self.display})
        for name in ("STEPSTAFF_SCALE", "STEPSTAFF_MIDI_API", "STEPSTAFF_MIDI_IN",
                     "STEPSTAFF_MIDI_OUT", "STEPSTAFF_SERIAL", "STEPSTAFF_SCRIPT"):
            env.pop(name, None)  # the settings of whoever runs the tests
        if self.scale != DEFAULT_SCALE:
            env["STEPSTAFF_SCALE"] = str(self.scale)
        if self.jack_name:
            env["JACK_DEFAULT_SERVER"] = self.jack_name
        env.update(extra)
        return env

    def start_jack(self):
        """A JACK server of the run's own name."""
        self.jack_name = "stepstaff-e2e-%d" % os.getpid()
        log = open(os.path.join(self.dir, "jackd.log"), "w")
        self.jack = self.spawn(["jackd", "-n", self.jack_name, "--no-realtime", "-d", "dummy",
                                "-r", "48000", "-p", "1024"], stdout=log,
                               stderr=subprocess.STDOUT, env=self.env())
        deadline = time.monotonic() + 15
        while self.jack.poll() is None and time.monotonic() < deadline:
            if subprocess.run(["jack_lsp"], env=self.env(), capture_output=True).returncode == 0:
                return
            time.sleep(0.1)
        raise Failure("the JACK server did not start: " + self.read("jackd.log"))

    def start_peer(self):
        self.peer = self.spawn([self.peer_bin, "qa_peer"], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True, env=self.env())

        def read():
            for line in self.peer.stdout:
                words = line.split()
                if words and words[0] == "in":
                    self.received.append([int(w, 16) for w in words[1:]])
                else:
                    self.peer_lines.put(line.strip())
        threading.Thread(target=read, daemon=True).start()
        self.expect_peer("ready")

    def expect_peer(self, word):
        try:
            got = self.peer_lines.get(timeout=10)
        except queue.Empty:
            raise Failure("the MIDI peer did not say %r" % word)
        if got != word:
            raise Failure("the MIDI peer said %r, not %r" % (got, word))

    def start_program(self, args=(), **env):
        self.out = open(os.path.join(self.dir, "program.out"), "w")
        self.err = open(os.path.join(self.dir, "program.err"), "w")
        self.program = self.spawn([self.binary, *args], stdout=self.out, stderr=self.err,
                                  env=self.env(**env))

        def window():
            if self.program.poll() is not None:
                raise Failure("the program ended with code %d before its window appeared: %s"
                              % (self.program.returncode, self.read("program.err")))
            r = self.x(["xdotool", "search", "--onlyvisible", "--name", "^stepstaff$"],
                               capture_output=True, text=True)
            self.wid = r.stdout.split()[0] if r.stdout.split() else None
            return self.wid is not None
        self.wait_for(window, "the window titled stepstaff", SCREEN_WAIT_S)
        self.x(["xdotool", "windowfocus", "--sync", self.wid], check=False)

    def start_midi_program(self, args=(), settings=True):
        """The program on the JACK server with the peer as keyboard and synth:
        named in the settings, or (settings False) found by the program
        itself, the ALSA sequencer being absent here."""
        self.start_jack()
        self.start_peer()
        env = {}
        if settings:
            env = dict(STEPSTAFF_MIDI_API="jack", STEPSTAFF_MIDI_IN="qa_peer",
                       STEPSTAFF_MIDI_OUT="qa_peer")
        self.start_program(args, **env)

    def wait_exit(self, what, timeout=10):
        try:
            return self.program.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after %s" % what)

    # --- input -----------------------------------------------------------
    def key(self, name):
        """A key as the simulated machine's `key` names it.  A modifier
        (shift+, ctrl+, grph+ = Alt) is held around the key, long enough for
        the editor's loop to see it held."""
        *mods, key = name.split("+")
        held = [X_MODIFIERS[m] for m in mods]
        for m in held:
            self.x(["xdotool", "keydown", m], check=True)
        if held:
            time.sleep(0.3)
        self.x(["xdotool", "key", x_key(key)], check=True)
        if held:
            time.sleep(0.6)
        for m in reversed(held):
            self.x(["xdotool", "keyup", m], check=True)
        time.sleep(0.1)

    def mouse(self, x, y):
        """The host pointer to screen pixel (x, y) of the window."""
        self.x(["xdotool", "mousemove", "--window", self.wid,
                str(x * self.scale), str(y * self.scale)], check=True)
        time.sleep(0.1)

    def click(self):
        self.x(["xdotool", "mousedown", "1"], check=True)
        time.sleep(0.03)
        self.x(["xdotool", "mouseup", "1"], check=True)
        time.sleep(0.25)

    def midi(self, hexbytes):
        if self.serial is not None:
            os.write(self.serial, bytes(int(b, 16) for b in hexbytes.split()))
            return
        self.peer.stdin.write("send %s\n" % hexbytes)
        self.peer.stdin.flush()
        self.expect_peer("sent")

    def start_serial_program(self):
        """The program on the serial port (letter r), a pty whose other end
        stands for the MIDI cable."""
        self.serial, other = pty.openpty()
        tty.setraw(self.serial)
        self.start_program(("r",), STEPSTAFF_SERIAL=os.ttyname(other))
        os.close(other)

    def serial_bytes(self):
        """What the program has sent on the serial port so far."""
        got = bytearray()
        while select.select([self.serial], [], [], 0)[0]:
            try:
                chunk = os.read(self.serial, 4096)
            except OSError:
                break
            if not chunk:
                break
            got += chunk
        return got

    # --- output ----------------------------------------------------------
    def shot(self):
        path = os.path.join(self.dir, "shot.xwd")
        with open(path, "wb") as f:
            self.x(["xwd", "-silent", "-id", self.wid], stdout=f, check=True)
        return real_images.read_xwd(path)

    def wait_screen(self, expected, label, region=None, poll_s=0.2):
        """Waits until the window shows exactly the expected picture, or the
        region (x, y, w, h) of it."""
        deadline = time.monotonic() + SCREEN_WAIT_S
        x, y, w, h = region or (0, 0, expected.width, expected.height)
        while True:
            got = self.shot()
            if self.scale > 1:
                got = got.shrink(self.scale)
            if (got.width, got.height) == (expected.width, expected.height):
                diff = real_images.differences(got, expected, x, y, w, h)
                if not diff:
                    keep = os.environ.get("STEPSTAFF_REAL_SHOTS")
                    if keep:  # a folder to keep every matched screen in, for a look
                        real_images.write_png(got, os.path.join(keep, label + ".png"))
                    return got
            if time.monotonic() > deadline or self.program.poll() is not None:
                real_images.write_png(got, os.path.join(self.dir, label + ".real.png"))
                real_images.write_png(expected, os.path.join(self.dir, label + ".sim.png"))
                where = ("first at %s, %d pixels" % (diff[0], len(diff))
                         if (got.width, got.height) == (expected.width, expected.height)
                         else "size %dx%d" % (got.width, got.height))
                raise Failure("screen %r differs from the simulated machine's (%s)"
                              % (label, where))
            time.sleep(poll_s)

    def wait_for(self, predicate, what, timeout):
        deadline = time.monotonic() + timeout
        while not predicate():
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for " + what)
            time.sleep(0.1)

    def read(self, name):
        try:
            with open(os.path.join(self.dir, name), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""


class Reference:
    """The same input on the simulated machine: its screens, MIDI log and files."""

    def __init__(self, binary, steps, args=(), lead_ms=3000, **env):
        self.dir = tempfile.mkdtemp(prefix="stepstaff_sim_")
        lines, shots = ["wait %d" % lead_ms], []
        for kind, value in steps:
            if kind == "shot":
                lines.append("shot %s.png" % value)
                shots.append(value)
            elif kind == "key":
                lines.append("key " + value)
            elif kind == "midi":
                lines.append("midi " + value)
            elif kind == "wait":
                lines.append("wait %d" % value)
            elif kind == "mouse":
                lines.append("mouse %d %d" % value)
            elif kind == "click":
                lines.append("click left %d %d" % value)
            lines.append("wait 500")
        lines.append("midiout midiout.txt")
        with open(os.path.join(self.dir, "script.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")
        r = subprocess.run([binary, *args], cwd=self.dir, capture_output=True,
                           env=dict(os.environ, STEPSTAFF_SCRIPT="script.txt", **env))
        if r.returncode != 0:
            raise Failure("the simulated run failed (%d): %s" % (r.returncode, r.stderr))
        self.screens = {s: real_images.read_png(os.path.join(self.dir, s + ".png")) for s in shots}

    def midi_bytes(self):
        with open(os.path.join(self.dir, "midiout.txt")) as f:
            return [int(line.split()[1], 16) for line in f if line.strip()]

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


def play(session, reference, steps):
    """Gives the real program the steps, checking each screen on the way."""
    for kind, value in steps:
        if kind == "shot":
            session.wait_screen(reference.screens[value], value)
        elif kind == "key":
            session.key(value)
        elif kind == "midi":
            session.midi(value)
        elif kind == "wait":
            time.sleep(value / 1000)
        elif kind == "mouse":
            session.mouse(*value)
        elif kind == "click":
            session.mouse(*value)
            session.click()


CHORD_MID = (260, 74)  # the second line of the file selector
NOTE_HEADS = (52, 90, 20, 18)  # the chord's heads on the first staff, below the pointer
CHORD = [("midi", "90 3C 64"), ("midi", "90 40 64"), ("midi", "90 43 64"),
         ("midi", "80 3C 40"), ("midi", "80 40 40"), ("midi", "80 43 40")]
START = [("shot", "selector"), ("key", "esc"), ("shot", "empty")]


def scenario_draw(s, binary):
    """A chord played on the MIDI input is drawn on the staff."""
    steps = START + CHORD + [("shot", "chord")]
    ref = Reference(binary, steps)
    s.start_midi_program()
    play(s, ref, steps)
    # The chord really is there: the staff rows of track 1 changed.
    empty, chord = ref.screens["empty"], ref.screens["chord"]
    if not real_images.differences(empty, chord, 40, 37, 600, 114):
        raise Failure("the simulated machine drew no chord; the comparison proves nothing")
    ref.remove()


def scenario_play(s, binary):
    """f6 plays the entered chord to the MIDI output.  Nothing is set: the
    program finds the JACK server and the other program's ports itself."""
    steps = START + CHORD + [("shot", "chord"), ("key", "f6"), ("wait", 2000)]
    ref = Reference(binary, steps)
    want = ref.midi_bytes()
    notes = [b for b in want if b & 0xF0 == 0x90]
    if not notes:
        raise Failure("the simulated machine played no note; the comparison proves nothing")
    s.start_midi_program(settings=False)
    play(s, ref, steps)

    def stream():
        return [b for msg in s.received for b in msg]
    try:
        s.wait_for(lambda: len(stream()) >= len(want), "the played notes at the MIDI peer", 10)
    except Failure:
        pass
    if stream() != want:
        raise Failure("the MIDI peer received %s, the simulated machine sent %s"
                      % (hexs(stream()), hexs(want)))
    ref.remove()


def hexs(bs):
    return " ".join("%02X" % b for b in bs)


def scenario_save_load(s, binary):
    """f2 saves the chord as a Standard MIDI File; f1 and a click on its name
    load it back.  In a window of the default size, so the pointer is
    mapped from a scaled window."""
    save = START + CHORD + [("shot", "chord"), ("key", "f2"), ("shot", "name_asked")]
    save += [("key", c) for c in "chord"] + [("key", "enter"), ("shot", "saved")]
    # The list is new_file, chord.mid, then the directories.
    load = [("key", "f1"), ("shot", "load_selector"), ("mouse", CHORD_MID), ("shot", "hover"),
            ("click", CHORD_MID), ("shot", "loaded")]
    ref = Reference(binary, save + load)
    if real_images.differences(ref.screens["chord"], ref.screens["loaded"], *NOTE_HEADS) or \
            not real_images.differences(ref.screens["empty"], ref.screens["loaded"], *NOTE_HEADS):
        raise Failure("the simulated machine did not draw the loaded chord as it was entered")
    s.scale = DEFAULT_SCALE
    s.start_midi_program()
    play(s, ref, save)
    path = os.path.join(s.dir, "chord.mid")
    s.wait_for(lambda: os.path.exists(path), "chord.mid to be written", 10)
    check_smf(path)
    with open(path, "rb") as a, open(os.path.join(ref.dir, "chord.mid"), "rb") as b:
        if a.read() != b.read():
            raise Failure("the saved file differs from the simulated machine's")
    play(s, ref, load)
    ref.remove()


def check_smf(path):
    """An independent reader finds 16 tracks and the three notes of the chord."""
    r = subprocess.run(["/usr/bin/python3", "-c", MIDO_CHECK, path], capture_output=True, text=True)
    if r.returncode != 0:
        raise Failure("%s is not the expected Standard MIDI File: %s%s" % (path, r.stdout, r.stderr))


MIDO_CHECK = r"""
import sys, mido
f = mido.MidiFile(sys.argv[1])
assert f.type == 1, "type %d" % f.type
assert len(f.tracks) == 16, "%d tracks" % len(f.tracks)
ons, offs, now = {}, {}, 0
for track in f.tracks:
    now = 0
    for m in track:
        now += m.time
        if m.type == "note_on" and m.velocity > 0:
            ons[m.note] = (now, m.velocity)
        elif m.type in ("note_off", "note_on"):
            offs[m.note] = now
assert sorted(ons) == [60, 64, 67], "notes %s" % sorted(ons)
assert all(on == (0, 100) for on in ons.values()), "note-ons %s" % ons
assert len(set(offs.values())) == 1 and min(offs.values()) > 0, "note-offs %s" % offs
"""


def scenario_close(s, binary):
    """Closing the window ends the program with exit code 0."""
    ref = Reference(binary, START)
    s.start_midi_program()
    play(s, ref, START)
    s.x([s.closer, s.wid], check=True)
    rc = s.wait_exit("the window was closed")
    if rc != 0:
        raise Failure("exit code %d after closing the window: %s" % (rc, s.read("program.err")))
    ref.remove()


def scenario_no_midi(s, binary):
    """With no ALSA sequencer and no JACK server the program starts, says that
    there is no MIDI interface, and runs without MIDI."""
    message = Reference(binary, [("shot", "message")], lead_ms=1500, STEPSTAFF_SIM_MIDI="none")
    ref = Reference(binary, START + [("key", "grph+q")], STEPSTAFF_SIM_MIDI="none")
    s.start_program(JACK_DEFAULT_SERVER="stepstaff-qa-absent-%d" % os.getpid())
    # The message stands for a second on the top text row.  The pointer is
    # left out: before the program first places it, it stands where the
    # host's pointer is (the simulated one starts at the corner).
    s.wait_screen(message.screens["message"], "message", region=(16, 0, 624, 16), poll_s=0.02)
    play(s, ref, START + [("key", "grph+q")])
    rc = s.wait_exit("GRPH+Q")
    if "no MIDI board" not in s.read("program.err"):
        raise Failure("the terminal was not told why there is no MIDI: %r" % s.read("program.err"))
    if rc != 0:
        raise Failure("exit code %d after GRPH+Q without MIDI" % rc)
    message.remove()
    ref.remove()


# Editing keys as a user types them, each followed by a look at the screen:
# PC-98 keys by position (@ and [ are the keys right of P), SHIFT, GRPH.
EDIT_KEYS = ["@", "[", "shift+f3", "shift+f4", "rollup", "rolldown", "shift+rollup",
             "shift+rolldown", "home", "left", "right", "shift+f8", "shift+f9", "f4", "f4",
             "shift+f1", "shift+f2", "bs"]


def scenario_keys(s, binary):
    """The editing keys reach their commands through the window; GRPH+O takes
    the MIDI shift key from the keyboard; a typed name with SHIFT and - is
    the saved file's name."""
    steps = START + CHORD + [("shot", "chord")]
    for i, k in enumerate(EDIT_KEYS):
        steps += [("key", k), ("shot", "key%02d" % i)]
    steps += [("key", "grph+o"), ("shot", "press_right_key"), ("midi", "90 30 40"),
              ("midi", "80 30 40"), ("shot", "configured")]
    steps += [("key", "f2"), ("shot", "name_asked")]
    steps += [("key", k) for k in ("shift+s", "o", "n", "g", "-", "2")]
    steps += [("shot", "typed"), ("key", "enter"), ("shot", "saved")]
    ref = Reference(binary, steps)
    s.start_midi_program()
    play(s, ref, steps)
    s.wait_for(lambda: os.path.exists(os.path.join(s.dir, "Song-2.mid")),
               "Song-2.mid to be written", 10)
    with open(os.path.join(s.dir, "MCONFIG.MS"), "rb") as f:
        if f.read() != b"\x30":
            raise Failure("MCONFIG.MS does not hold the played key 30h")
    ref.remove()


def scenario_serial(s, binary):
    """With the letter r the serial port is the MIDI interface: a chord
    played into it is drawn and f6 plays it out of it."""
    steps = START + CHORD + [("shot", "chord"), ("key", "f6"), ("wait", 2000)]
    ref = Reference(binary, steps, args=("r",))
    want = ref.midi_bytes()
    s.start_serial_program()
    got = bytearray()
    for step in steps:
        play(s, ref, [step])
        got += s.serial_bytes()  # read as it comes, so the pty never fills
    s.wait_for(lambda: got.extend(s.serial_bytes()) or len(got) >= len(want),
               "the played notes on the serial port", 10)
    if list(got) != want:
        raise Failure("the serial port gave %s, the simulated machine sent %s"
                      % (hexs(got), hexs(want)))
    ref.remove()


def scenario_late_jack(s, binary):
    """Started before the JACK server, the program takes MIDI once the server
    runs and CTRL+keypad 9 resets the board."""
    steps = START + [("key", "ctrl+kp9")] + CHORD + [("shot", "chord")]
    ref = Reference(binary, steps)
    s.jack_name = "stepstaff-e2e-%d" % os.getpid()
    s.start_program(STEPSTAFF_MIDI_API="jack", STEPSTAFF_MIDI_IN="qa_peer",
                    STEPSTAFF_MIDI_OUT="qa_peer")
    play(s, ref, START)
    s.start_jack()
    s.start_peer()
    play(s, ref, steps[len(START):])
    ref.remove()


# Pointer places already on the rows a hover snaps to, far enough apart that
# each hover lands where it is put: middle C at the page's start, then B4 an
# eighth later.
MOUSE_C4 = (62, 103)
MOUSE_B4 = (110, 85)


def mouse_entry(s, binary, scale):
    """Notes entered by clicks on the staff, at the pitch of the row under
    the pointer, in a window of the given scale; the saved file is the
    simulated machine's."""
    steps = START + [("mouse", MOUSE_C4), ("shot", "hover_c4"), ("click", MOUSE_C4), ("shot", "c4"),
                     ("mouse", MOUSE_B4), ("shot", "hover_b4"), ("click", MOUSE_B4), ("shot", "b4"),
                     ("key", "f2"), ("shot", "name_asked")]
    steps += [("key", c) for c in "song"] + [("key", "enter"), ("shot", "saved")]
    ref = Reference(binary, steps)
    if not real_images.differences(ref.screens["empty"], ref.screens["b4"], 52, 37, 200, 114):
        raise Failure("the simulated machine entered no note; the comparison proves nothing")
    s.scale = scale
    s.start_midi_program()
    play(s, ref, steps)
    path = os.path.join(s.dir, "song.mid")
    s.wait_for(lambda: os.path.exists(path), "song.mid to be written", 10)
    with open(path, "rb") as a, open(os.path.join(ref.dir, "song.mid"), "rb") as b:
        if a.read() != b.read():
            raise Failure("the saved file differs from the simulated machine's")
    ref.remove()


def scenario_mouse_entry(s, binary):
    mouse_entry(s, binary, 1)


def scenario_mouse_entry_scaled(s, binary):
    mouse_entry(s, binary, DEFAULT_SCALE)


SCENARIOS = {"mouse_entry": scenario_mouse_entry, "mouse_entry_scaled": scenario_mouse_entry_scaled,
             "late_jack": scenario_late_jack, "keys": scenario_keys, "serial": scenario_serial,
             "draw": scenario_draw, "play": scenario_play, "save_load": scenario_save_load,
             "close": scenario_close, "no_midi": scenario_no_midi}


def had_xruns(session):
    """Whether the JACK server lost periods: on a loaded machine without
    real-time scheduling a late client misses the events of a period."""
    return "XRun" in session.read("jackd.log")


def attempt(name, binary, peer, closer):
    s = Session(binary, peer, closer)
    try:
        SCENARIOS[name](s, binary)
    except Failure as e:
        s.stop()
        return "%s (work directory %s); program stderr: %s" % (e, s.dir, s.read("program.err")), \
            had_xruns(s)
    finally:
        s.stop()
    shutil.rmtree(s.dir, ignore_errors=True)
    return None, False


def main():
    name, binary, peer, closer = sys.argv[1:5]
    # The display's libraries keep allocations past exit; the program's own
    # leaks are checked by the headless tests.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    for _ in range(ATTEMPTS):
        failure, xruns = attempt(name, binary, peer, closer)
        if failure is None:
            print("%s passed" % name)
            return 0
        print("FAIL %s: %s" % (name, failure))
        if not xruns:
            return 1
        print("the JACK server lost periods during this run; trying again")
    print("every run of %s lost JACK periods: the machine is too busy to tell" % name)
    return SKIPPED


if __name__ == "__main__":
    sys.exit(main())
