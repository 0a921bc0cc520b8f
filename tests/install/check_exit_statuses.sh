#!/usr/bin/env bash
# Each program's manual page lists under EXIT STATUS exactly the statuses
# the program ends with, each of them met here: done, refused, not
# understood. The editor's refusal, a folder that cannot be entered, needs a
# user the folder's modes hold back: the superuser runs it as nobody.
# usage: check_exit_statuses.sh EDITOR CLI EDITOR_PAGE CLI_PAGE
set -euo pipefail
editor="$(realpath "$1")" cli="$(realpath "$2")" editor_page="$(realpath "$3")" cli_page="$(realpath "$4")"
work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
status=0
fail() {
    echo "$*"
    status=1
}
# The statuses a page lists: the tags of its EXIT STATUS section.
listed() {
    awk '/^\.SH/ { inside = ($0 ~ /EXIT STATUS/); next }
         inside && tagged { print $2 } { tagged = inside && /^\.TP/ }' "$1" | sort -n | paste -s -d ' '
}
# ended PROGRAM ARGUMENT...: the status the program ends with.
ended() {
    local got=0
    "$@" >/dev/null 2>&1 || got=$?
    echo $got
}
check() {
    local page="$1" seen
    shift
    seen="$(printf '%s\n' "$@" | sort -n | paste -s -d ' ')"
    [ "$(listed "$page")" = "$seen" ] ||
        fail "$(basename "$page") lists the exit statuses \"$(listed "$page")\"; the program ended with \"$seen\""
}

check "$cli_page" "$(ended "$cli" --version)" "$(ended "$cli" show GONE.AIR)" "$(ended "$cli" frobnicate)"

mkdir locked
chmod 644 locked
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "setpriv is needed to run as an ordinary user"; exit 77; }
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    # A build in a folder only its owner may enter cannot be run so.
    "${as_user[@]}" "$editor" --version >/dev/null 2>&1 || { echo "nobody cannot run $editor"; exit 77; }
fi
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"
check "$editor_page" "$(ended "$editor" --version)" "$(ended "${as_user[@]}" "$editor" locked)" \
    "$(ended "$editor" --frobnicate)"
exit $status
