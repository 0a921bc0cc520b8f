#!/usr/bin/env python3
"""Start-up of the editor, to its welcome page drawn whole, against two floors.

usage: startup.py BUILD_DIR [RUNS]

Starts, in turn and RUNS times each (default 20, after two unmeasured starts
of each):
  - BUILD_DIR/pages/vantorel4 in a folder of the seven sample aircraft;
  - the same in a folder of those and 20,000 more .AIR files;
  - BUILD_DIR/bench/bare_window, an empty window of the welcome page's size;
  - BUILD_DIR/bench/labelled_window, that window with one label and one button;
  - BUILD_DIR/bench/page_window, that window with the welcome page's widgets
    in plain Qt, drawn as the page draws them.
Each runs under a private Xvfb and is timed from just before the process is
created to two moments: the X server mapping the window with the welcome
page's caption, and the last drawing into any window before 300 ms without
any (seen through the X DAMAGE extension on the root window, which hears
every drawing into a window of the screen). The process's peak memory
(VmHWM) is read then, and it is killed. Prints the medians and the ratios
the goals are set in. Builds nothing and changes neither program.
"""

import ctypes
import ctypes.util
import os
import random
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = b"   WELCOME TO VANTOREL 4.06"
QUIET = 0.3  # seconds without drawing that make a window drawn whole
TIMEOUT = 30.0  # seconds for one program to be drawn whole
MANY_FILES = 20000


class XAnyEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong),
        ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),  # in a map event
    ]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XAnyEvent), ("pad", ctypes.c_long * 24)]


MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_NOTIFY = 0  # added to the extension's first event number
DAMAGE_REPORT_RAW_RECTANGLES = 0  # one event per drawing, nothing to acknowledge
# A window gone before its title is read must not end this script, as
# Xlib's own error handler would.
IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)


def library(name, soname):
    return ctypes.CDLL(ctypes.util.find_library(name) or soname)


class Xserver:
    """A private Xvfb, and a connection to it that hears every top-level
    window mapped and every drawing into any window."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display_name = ":" + number
        x = self.x = library("X11", "libX11.so.6")
        damage = library("Xdamage", "libXdamage.so.1")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        x.XFree.argtypes = [ctypes.c_void_p]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int)]
        damage.XDamageCreate.restype = ctypes.c_ulong
        damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        x.XSetErrorHandler(IGNORE_X_ERRORS)
        self.display = x.XOpenDisplay(self.display_name.encode())
        if not self.display:
            raise RuntimeError("cannot connect to Xvfb at " + self.display_name)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("Xvfb has no DAMAGE extension")
        self.damage_notify = event_base.value + DAMAGE_NOTIFY
        root = x.XDefaultRootWindow(self.display)
        x.XSelectInput(self.display, root, SUBSTRUCTURE_NOTIFY_MASK)
        # On the root, whose pixels every unredirected window shares, it
        # reports the drawing into every window clipped to the screen.
        damage.XDamageCreate(self.display, root, DAMAGE_REPORT_RAW_RECTANGLES)
        x.XSync(self.display, 0)
        self.fd = x.XConnectionNumber(self.display)

    def environment(self):
        return {"DISPLAY": self.display_name, "QT_QPA_PLATFORM": "xcb"}

    def title(self, window):
        name = ctypes.c_char_p()
        if not self.x.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return None
        title = name.value
        self.x.XFree(name)
        return title

    def events(self, timeout):
        """The events that come within the timeout, each with the time it was read."""
        # Xlib may hold events read already, which select would not see.
        if not self.x.XPending(self.display):
            select.select([self.fd], [], [], max(timeout, 0))
        event = XEvent()
        while self.x.XPending(self.display):
            self.x.XNextEvent(self.display, ctypes.byref(event))
            yield time.monotonic(), event

    def settle(self):
        """Waits out what the last program's end drew (the root behind it)."""
        last = time.monotonic()
        while time.monotonic() - last < 0.05:
            for last, _ in self.events(0.05):
                pass

    def watch(self, process, started):
        """Seconds from started to the window mapped and to the last drawing
        before QUIET seconds without any."""
        mapped = drawn = None
        event_count = 0
        while drawn is None or mapped is None or time.monotonic() - drawn < QUIET:
            if time.monotonic() - started > TIMEOUT:
                raise RuntimeError(f"{process.args[0]} was not drawn whole in {TIMEOUT} s")
            if process.poll() is not None:
                raise RuntimeError(f"{process.args[0]} ended with {process.returncode}")
            wait = QUIET - (time.monotonic() - drawn) if drawn is not None and mapped is not None else 0.05
            for at, event in self.events(wait):
                if event.type == self.damage_notify:
                    drawn = at
                    event_count += 1
                elif event.type == MAP_NOTIFY and mapped is None and not event.xmap.override_redirect \
                        and self.title(event.xmap.window) == TITLE:
                    mapped = at
        return mapped - started, drawn - started, event_count

    def close(self):
        self.x.XCloseDisplay(self.display)
        self.server.terminate()
        self.server.wait()


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process " + str(pid))


def measure(program, folder, xserver, env):
    """One start: seconds to mapped and to drawn whole, peak memory in KiB then,
    and how many drawings there were."""
    xserver.settle()
    started = time.monotonic()
    process = subprocess.Popen([program], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped, drawn, drawings = xserver.watch(process, started)
        memory = peak_memory_kib(process.pid)
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
    return {"mapped": mapped, "drawn": drawn, "memory": memory, "drawings": drawings}


def fill_many(folder, count):
    """Empty .AIR files with names of mixed case, in no order: the list reads
    nothing but their names."""
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    chance = random.Random(13)
    for i in range(count):
        stem = "".join(chance.choice(letters) for _ in range(7))
        suffix = chance.choice([".AIR", ".air", ".Air"])
        open(os.path.join(folder, f"{stem}{i:05d}{suffix}"), "wb").close()


def median(runs, key):
    return statistics.median(r[key] for r in runs)


def ratio(what, numerator, denominator, goal=""):
    print(f"  {what:<58} {numerator / denominator:6.3f}" + (f"   (goal {goal})" if goal else ""))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[2])
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    editor = os.path.join(build, "pages", "vantorel4")
    make_samples = os.path.join(build, "samples", "make_samples")
    work = tempfile.mkdtemp(prefix="vantorel4-startup-")
    samples, many, home = (os.path.join(work, name) for name in ("samples", "many", "home"))
    # name: program, folder
    starts = {
        "editor, 7 files": (editor, samples),
        f"editor, {MANY_FILES + 7} files": (editor, many),
        "bare_window": (os.path.join(build, "bench", "bare_window"), samples),
        "labelled_window": (os.path.join(build, "bench", "labelled_window"), samples),
        "page_window": (os.path.join(build, "bench", "page_window"), samples),
    }
    for path in {make_samples, *(program for program, _ in starts.values())}:
        if not os.access(path, os.X_OK):
            sys.exit(f"startup.py: {path} is not built")

    xserver = Xserver()
    try:
        for folder in (samples, many, home):
            os.mkdir(folder)
        subprocess.run([make_samples, samples], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([make_samples, many], check=True, stdout=subprocess.DEVNULL)
        fill_many(many, MANY_FILES)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": home, "XDG_RUNTIME_DIR": home,
               **xserver.environment()}
        results = {name: [] for name in starts}
        for run in range(-2, runs):  # the first two of each warm the caches
            for name, (program, folder) in starts.items():
                result = measure(program, folder, xserver, env)
                if run >= 0:
                    results[name].append(result)
    finally:
        xserver.close()
        shutil.rmtree(work, ignore_errors=True)

    print(f"start-up under Xvfb, from process start; drawn whole = the last drawing before {QUIET * 1000:.0f} ms "
          f"without any; median of {runs} runs each")
    for name, r in results.items():
        drawn = [x["drawn"] * 1000 for x in r]
        print(f"  {name:<22} mapped {median(r, 'mapped') * 1000:6.1f} ms   drawn whole {median(r, 'drawn') * 1000:6.1f} ms"
              f" (min {min(drawn):.1f}, max {max(drawn):.1f})   peak memory {median(r, 'memory') / 1024:5.1f} MiB"
              f"   drawings {median(r, 'drawings'):.0f}")
    editor, crowded, bare, floor, page = (results[name] for name in starts)
    ratio("drawn whole: editor / labelled_window", median(editor, "drawn"), median(floor, "drawn"), "<= 1.1")
    ratio("peak memory: editor / labelled_window", median(editor, "memory"), median(floor, "memory"), "<= 1.1")
    ratio(f"drawn whole: editor with {MANY_FILES + 7} files / with 7", median(crowded, "drawn"),
          median(editor, "drawn"), "<= 2")
    ratio("drawn whole: editor / page_window", median(editor, "drawn"), median(page, "drawn"))
    ratio("drawn whole: page_window / labelled_window", median(page, "drawn"), median(floor, "drawn"))
    ratio("mapped: editor / labelled_window", median(editor, "mapped"), median(floor, "mapped"))
    ratio("drawn whole: editor / bare_window", median(editor, "drawn"), median(bare, "drawn"))
    ratio("peak memory: editor / bare_window", median(editor, "memory"), median(bare, "memory"))
    ratio(f"peak memory: editor with {MANY_FILES + 7} files / with 7", median(crowded, "memory"),
          median(editor, "memory"))


if __name__ == "__main__":
    main()
