#!/usr/bin/env bash
# Starts the program under a headless Wayland compositor in a folder of
# sample aircraft and waits until the welcome page is on the screen: a
# toplevel with the page's title and the program's application id, whose
# surface, once the compositor has configured it, gets a buffer and is
# committed. Then ends both. Skipped (77) where weston is not installed.
# usage: check_wayland.sh PROGRAM MAKE_SAMPLES APP_ID
set -euo pipefail
program="$(realpath "$1")" make_samples="$2" app_id="$3"
command -v weston >/dev/null || { echo "weston is not installed"; exit 77; }

source "$(dirname "$0")/session.sh"

# in_order FILE TEXT...: the TEXTs appear in FILE on lines in this order.
in_order() {
    awk 'BEGIN { n = ARGC - 2; for (i = 1; i <= n; i++) want[i] = ARGV[i + 1]; ARGC = 2; i = 1 }
         i <= n && index($0, want[i]) { i++ }
         END { exit i <= n }' "$@"
}

# The welcome page's toplevel, its xdg_surface and its wl_surface, as the
# protocol log (WAYLAND_DEBUG) names them, and what they must go through.
shown() {
    local log="$1" toplevel xdg surface
    toplevel="$(grep -m 1 -oP "xdg_toplevel@\K[0-9]+(?=\.set_title\(\"\Q$welcome_title\E\"\))" "$log")"
    [ -n "$toplevel" ] || return 1
    xdg="$(grep -m 1 -oP "xdg_surface@\K[0-9]+(?=\.get_toplevel\(new id xdg_toplevel@$toplevel\))" "$log")"
    surface="$(grep -m 1 -oP "get_xdg_surface\(new id xdg_surface@$xdg, wl_surface@\K[0-9]+" "$log")"
    [ -n "$surface" ] || return 1
    in_order "$log" "xdg_toplevel@$toplevel.set_title(" "xdg_toplevel@$toplevel.set_app_id(\"$app_id\")" \
        "xdg_surface@$xdg.ack_configure(" "wl_surface@$surface.attach(wl_buffer@" "wl_surface@$surface.commit()"
}

mkdir -m 0700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
unset DISPLAY WAYLAND_DISPLAY
weston --backend=headless-backend.so --shell=kiosk-shell.so --no-config --socket=wayland-test \
    --log="$work/weston.log" &
pids+=($!)
poll "Wayland socket" 30 "${pids[0]}" test -S "$XDG_RUNTIME_DIR/wayland-test" || { cat "$work/weston.log"; exit 1; }

start_program "$program" "$make_samples" WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1
if ! poll "welcome page" 60 "${pids[1]}" shown "$work/program.log"; then
    echo "the end of the program's protocol log:"
    tail -n 60 "$work/program.log"
    exit 1
fi
echo "the welcome page is on the Wayland screen"
