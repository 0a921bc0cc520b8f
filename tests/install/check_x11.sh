#!/usr/bin/env bash
# Starts the program on a headless X server in a folder of sample aircraft
# and waits for the welcome page's window: its class (WM_CLASS) must be the
# one the desktop entry names in StartupWMClass, or docks and task bars would
# not put the window with its launcher. Then ends both. Skipped (77) where
# Xvfb or xprop is not installed.
# usage: check_x11.sh PROGRAM MAKE_SAMPLES DESKTOP_ENTRY
set -euo pipefail
program="$(realpath "$1")" make_samples="$2" entry="$3"
title="   WELCOME TO VANTOREL 4.06"
for tool in Xvfb xprop; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

work="$(mktemp -d)"
pids=()
end() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap end EXIT

# poll WHAT SECONDS PID COMMAND...: runs COMMAND until it succeeds; gives up
# when the process PID ends or the deadline passes.
poll() {
    local what="$1" seconds="$2" pid="$3"
    local deadline=$((SECONDS + seconds))
    shift 3
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || { echo "no $what: the process ended"; return 1; }
        [ $SECONDS -lt $deadline ] || { echo "no $what after $seconds s"; return 1; }
        sleep 0.1
    done
}

# The class of the window whose title is the welcome page's, into $work/class.
page_class() {
    local window
    for window in $(xwininfo -root -children | grep -F "\"$title\"" | awk '{ print $1 }'); do
        xprop -id "$window" WM_CLASS >"$work/class" && return 0
    done
    return 1
}

# -displayfd: the server writes its display number once it takes clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
poll "X display" 30 "${pids[0]}" test -s "$work/display" || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

"$make_samples" "$work/aircraft" >/dev/null
(cd "$work/aircraft" && QT_QPA_PLATFORM=xcb exec "$program" >"$work/program.log" 2>&1) &
pids+=($!)
poll "welcome page" 60 "${pids[1]}" page_class || { cat "$work/program.log"; exit 1; }

# WM_CLASS(STRING) = "instance", "class"
class="$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' "$work/class")"
wanted="$(sed -n 's/^StartupWMClass=//p' "$entry")"
echo "the welcome page's window class: $class; the desktop entry's: $wanted"
[ -n "$class" ] && [ "$class" = "$wanted" ]
