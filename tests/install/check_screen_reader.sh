#!/usr/bin/env bash
# Starts the program on a headless X server with the accessibility bus up,
# as a screen reader has it, in a folder of sample aircraft, and checks
# through AT-SPI what a screen reader hears of a write, an undo, a redo and
# another program's change (screen_reader.py). Skipped (77) where Xvfb,
# xdotool, the AT-SPI bus or its Python bindings are not installed.
# usage: check_screen_reader.sh PROGRAM MAKE_SAMPLES CLI
set -euo pipefail
program="$(realpath "$1")" make_samples="$2" cli="$(realpath "$3")"
for tool in Xvfb xdotool dbus-run-session gdbus; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "the AT-SPI bus (at-spi2-core) is not installed"; exit 77; }
# The system's Python, which has the system's bindings.
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "pyatspi (python3-pyatspi) is not installed"; exit 77; }

source "$(dirname "$0")/session.sh"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
poll "X display" 30 "${pids[0]}" test -s "$work/display" || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb
"$make_samples" "$work/aircraft" >/dev/null

# A session bus of its own, on which the screen reader's switch turns on the
# accessibility bus and every program's bridge to it, as Orca's start does.
dbus-run-session -- bash -c '
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled "<true>" >/dev/null
    exec /usr/bin/python3 "$0" "$@"' "$(dirname "$0")/screen_reader.py" "$program" "$work/aircraft" "$cli"
