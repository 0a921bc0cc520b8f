#!/usr/bin/env python3
"""What a screen reader hears of the program, through the AT-SPI events that
Orca speaks from: each write's notice appears as an alert named by the row
and the value written, above its words "  FILE MODIFIED"; an undo, a redo
and another program's change appear as a notification of the page, named
by what the page's title then tells.

usage: screen_reader.py PROGRAM FOLDER CLI
Run inside an X display and a session bus with the accessibility bus up;
started by check_screen_reader.sh. Exits 0 when all was heard, 1 otherwise."""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

program, folder, cli = sys.argv[1:4]
heard = []  # (event type, role, name, detail1, the page's name), as they were then


def page_name(accessible):
    """The name of the page (the window) the accessible is on."""
    while accessible is not None and accessible.parent is not None \
            and accessible.parent.getRole() != pyatspi.ROLE_APPLICATION:
        accessible = accessible.parent
    return accessible.name if accessible is not None else ""


def on_event(event):
    try:
        source = event.source
        if source.getApplication().name != "vantorel4":
            return
        heard.append((event.type, source.getRole(), source.name, event.detail1, page_name(source),
                      [source.getChildAtIndex(i).name for i in range(source.childCount)]))
    except Exception as e:  # an object gone before it was asked about
        heard.append((event.type, None, repr(e), 0, "", []))


def wait_for(what, found, seconds=20):
    """Runs the event loop until `found` is true of an event heard since the call."""
    start = len(heard)
    deadline = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        for event in heard[start:]:
            if found(event):
                print("heard %s: %s" % (what, event[:5]))
                return event
        time.sleep(0.02)
    print("FAILED: %s not heard in %d s; heard instead:" % (what, seconds))
    for event in heard[start:]:
        print("   ", event[:5])
    sys.exit(1)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "50", *names], check=True)


def is_told_notification(event):
    """A notification of the page appearing, named as its title begins."""
    kind, role, name, shown, page, _ = event
    return kind == "object:state-changed:showing" and shown == 1 and role == pyatspi.ROLE_NOTIFICATION \
        and name != "" and page.startswith(name)


def check(true, why):
    if not true:
        print("FAILED: " + why)
        sys.exit(1)


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:showing", "window:activate")
app = subprocess.Popen([program, "KESTREL.AIR"], cwd=folder)
try:
    wait_for("the flight page", lambda e: e[0] == "window:activate" and "DONE" in e[2])
    keys("2", "Return")  # into the first entry, No. of Engines, and written by Enter
    notice = wait_for("the notice", lambda e: e[0] == "window:activate" and e[1] == pyatspi.ROLE_ALERT)
    check(notice[2] == "No. of Engines (max=4): 2" and "  FILE MODIFIED" in notice[5],
          "the notice says %r over %r" % (notice[2], notice[5]))
    keys("ctrl+z")  # in the notice, now the active window
    undone = wait_for("the undo told", is_told_notification)
    keys("ctrl+shift+z")
    redone = wait_for("the redo told", is_told_notification)
    check("2" in undone[2] and "1" in undone[2] and undone[2] != redone[2],
          "the undo was told as %r, the redo as %r" % (undone[2], redone[2]))
    subprocess.run([cli, "set", "--", folder + "/KESTREL.AIR", "wingArea=170"], check=True,
                   stdout=subprocess.DEVNULL)
    wait_for("another program's change told", is_told_notification)
finally:
    app.kill()
    app.wait()
print("all heard")
