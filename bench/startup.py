#!/usr/bin/env python3
"""Start-up of the editor against a bare Qt window program.

usage: startup.py BUILD_DIR [RUNS]

Starts BUILD_DIR/pages/vantorel4, BUILD_DIR/bench/bare_window and
BUILD_DIR/bench/labelled_window in turn, RUNS
times each (default 20, after two unmeasured runs of each), in a folder of
sample aircraft files, and times each from its start to its window being shown;
then reads the process's peak memory (VmHWM) and kills it. Prints the medians
and the two ratios. Builds nothing.

Under Xvfb (when it is installed) "shown" is the X server mapping the window
with the welcome page's title, seen through libX11 with no change to either
program. Without Xvfb the programs run offscreen, where no window can be
seen, and "shown" is the main thread first waiting in its event loop.
"""

import ctypes
import ctypes.util
import os
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TITLE = b"   WELCOME TO VANTOREL 4.06"
TIMEOUT = 30.0  # seconds for one program to show its window


class XMapEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("event", ctypes.c_ulong),
        ("window", ctypes.c_ulong),
        ("override_redirect", ctypes.c_int),
    ]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xmap", XMapEvent), ("pad", ctypes.c_long * 24)]


MAP_NOTIFY = 19
# A window gone before its title is read must not end this script, as
# Xlib's own error handler would.
IGNORE_X_ERRORS = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class XvfbWatcher:
    """A private Xvfb, and a connection to it that hears every top-level window mapped."""

    how = "Xvfb: until the X server maps the window"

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
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x.XPending.argtypes = [ctypes.c_void_p]
        self.x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSetErrorHandler(IGNORE_X_ERRORS)
        self.display = self.x.XOpenDisplay(self.display_name.encode())
        if not self.display:
            raise RuntimeError("cannot connect to Xvfb at " + self.display_name)
        self.x.XSelectInput(self.display, self.x.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.x.XFlush(self.display)
        self.fd = self.x.XConnectionNumber(self.display)

    def environment(self):
        return {"DISPLAY": self.display_name, "QT_QPA_PLATFORM": "xcb"}

    def title(self, window):
        name = ctypes.c_char_p()
        if not self.x.XFetchName(self.display, window, ctypes.byref(name)) or not name.value:
            return None
        title = name.value
        self.x.XFree(name)
        return title

    def wait_shown(self, process, deadline):
        event = XEvent()
        while time.monotonic() < deadline:
            while self.x.XPending(self.display):
                self.x.XNextEvent(self.display, ctypes.byref(event))
                if event.type == MAP_NOTIFY and not event.xmap.override_redirect \
                        and self.title(event.xmap.window) == TITLE:
                    return time.monotonic()
            if process.poll() is not None:
                raise RuntimeError(f"{process.args[0]} ended with {process.returncode} before showing its window")
            select.select([self.fd], [], [], 0.05)
        raise RuntimeError(f"{process.args[0]} showed no window in {TIMEOUT} s")

    def close(self):
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay(self.display)
        self.server.terminate()
        self.server.wait()


class OffscreenWatcher:
    """No window to see: waits for the main thread to block in poll, its event loop's wait."""

    how = "offscreen: until the main thread first waits in its event loop"
    POLL_CALLS = {"7", "271"}  # poll and ppoll on x86-64

    def environment(self):
        return {"QT_QPA_PLATFORM": "offscreen"}

    def wait_shown(self, process, deadline):
        while time.monotonic() < deadline:
            try:
                with open(f"/proc/{process.pid}/syscall") as f:
                    call = f.read().split()[0]
            except (OSError, IndexError):
                call = ""
            if call in self.POLL_CALLS:
                return time.monotonic()
            if process.poll() is not None:
                raise RuntimeError(f"{process.args[0]} ended with {process.returncode} before waiting for events")
            time.sleep(0.0002)
        raise RuntimeError(f"{process.args[0]} did not reach its event loop in {TIMEOUT} s")

    def close(self):
        pass


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM for process " + str(pid))


def measure(program, folder, watcher, env):
    """One start: seconds to shown, and peak memory in KiB then."""
    started = time.monotonic()
    process = subprocess.Popen([program], cwd=folder, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = watcher.wait_shown(process, started + TIMEOUT)
        memory = peak_memory_kib(process.pid)
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
    return shown - started, memory


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[2])
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) == 3 else 20
    programs = {
        "vantorel4": os.path.join(build, "pages", "vantorel4"),
        "bare_window": os.path.join(build, "bench", "bare_window"),
        "labelled_window": os.path.join(build, "bench", "labelled_window"),
    }
    make_samples = os.path.join(build, "aircraft", "samples", "make_samples")
    for path in [make_samples, *programs.values()]:
        if not os.access(path, os.X_OK):
            sys.exit(f"startup.py: {path} is not built")

    folder = tempfile.mkdtemp(prefix="vantorel4-startup-")
    watcher = XvfbWatcher() if shutil.which("Xvfb") else OffscreenWatcher()
    try:
        subprocess.run([make_samples, folder], check=True, stdout=subprocess.DEVNULL)
        files = len(os.listdir(folder))
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": folder,
               "XDG_RUNTIME_DIR": folder, **watcher.environment()}
        times = {name: [] for name in programs}
        memories = {name: [] for name in programs}
        for run in range(-2, runs):  # the first two of each warm the caches
            for name, program in programs.items():
                seconds, memory = measure(program, folder, watcher, env)
                if run >= 0:
                    times[name].append(seconds)
                    memories[name].append(memory)
    finally:
        watcher.close()
        shutil.rmtree(folder, ignore_errors=True)

    print(f"start-up, {watcher.how}; median of {runs} runs each, in a folder of {files} sample aircraft files")
    t = {name: statistics.median(v) for name, v in times.items()}
    m = {name: statistics.median(v) for name, v in memories.items()}
    for name in programs:
        print(f"  {name:<16} time to shown {t[name] * 1000:8.1f} ms "
              f"(min {min(times[name]) * 1000:.1f}, max {max(times[name]) * 1000:.1f})   "
              f"peak memory {m[name] / 1024:7.1f} MiB")
    print(f"{'start-up time: vantorel4 / bare_window':<48} {t['vantorel4'] / t['bare_window']:6.3f}   (goal <= 1.15)")
    print(f"{'peak memory: vantorel4 / bare_window':<48} {m['vantorel4'] / m['bare_window']:6.3f}   (goal <= 1.2)")
    # Not the goal's floor: the same window with one line of text, which has
    # to start the font system as any page with text does.
    print(f"{'start-up time: vantorel4 / labelled_window':<48} {t['vantorel4'] / t['labelled_window']:6.3f}")
    print(f"{'peak memory: vantorel4 / labelled_window':<48} {m['vantorel4'] / m['labelled_window']:6.3f}")


if __name__ == "__main__":
    main()
