#!/usr/bin/env bash
# Starts the program on a headless X server in a folder of sample aircraft
# and waits for the welcome page's window: its class (WM_CLASS) must be the
# one the desktop entry names in StartupWMClass, or docks and task bars would
# not put the window with its launcher. Then ends both. Skipped (77) where
# Xvfb or xprop is not installed.
# usage: check_x11.sh PROGRAM MAKE_SAMPLES DESKTOP_ENTRY
set -euo pipefail
program="$(realpath "$1")" make_samples="$2" entry="$3"
for tool in Xvfb xprop; do
    command -v $tool >/dev/null || { echo "$tool is not installed"; exit 77; }
done

source "$(dirname "$0")/session.sh"

# The class of the window whose title is the welcome page's, into $work/class.
page_class() {
    local window
    for window in $(xwininfo -root -children | grep -F "\"$welcome_title\"" | awk '{ print $1 }'); do
        xprop -id "$window" WM_CLASS >"$work/class" && return 0
    done
    return 1
}

# -displayfd: the server writes its display number once it takes clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
poll "X display" 30 "${pids[0]}" test -s "$work/display" || { cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

start_program "$program" "$make_samples" QT_QPA_PLATFORM=xcb
poll "welcome page" 60 "${pids[1]}" page_class || { cat "$work/program.log"; exit 1; }

# WM_CLASS(STRING) = "instance", "class"
class="$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' "$work/class")"
wanted="$(sed -n 's/^StartupWMClass=//p' "$entry")"
echo "the welcome page's window class: $class; the desktop entry's: $wanted"
[ -n "$class" ] && [ "$class" = "$wanted" ]
