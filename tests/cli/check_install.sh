#!/usr/bin/env bash
# Installs the build into a staging folder and checks vantorel4-cli's part
# of it: the program, its manual page and its bash completion.
# usage: check_install.sh BUILD_FOLDER
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/usr" >/dev/null
cli="$work/usr/bin/vantorel4-cli"
page="$work/usr/share/man/man1/vantorel4-cli.1.gz"
completion="$work/usr/share/bash-completion/completions/vantorel4-cli"
status=0
fail() {
    echo "$*"
    status=1
}
for f in "$cli" "$page" "$completion"; do
    [ -f "$f" ] || fail "missing from the install: ${f#"$work"/usr/}"
done
[ $status -eq 0 ] || exit 1

# The page: compressed, without a warning from groff, of this version,
# naming every field the program knows.
gzip -t "$page" || fail "the manual page is not compressed with gzip"
warnings="$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)"
[ -z "$warnings" ] || fail "groff warns about the manual page: $warnings"
version="$("$cli" --version | cut -d' ' -f2)"
zcat "$page" | head -n 1 | grep -qF "\"vantorel4 $version\"" || fail "the manual page is not of version $version"
for field in $("$cli" fields | awk 'NR > 1 && /^[^ ]/ { print $1 }'); do
    zcat "$page" | grep -qw -- "$field" || fail "the manual page does not name the field $field"
done
# 80 columns, as its source and as man shows it there.
wider() {
    python3 -c 'import sys; [print(n, line, end="") for n, line in enumerate(sys.stdin, 1) if len(line.rstrip("\n")) > 80]'
}
wide="$(zcat "$page" | wider)"
[ -z "$wide" ] || fail "the manual page's source has lines wider than 80 columns: $wide"
wide="$(zcat "$page" | groff -man -Tutf8 -rLL=80n -P-cbou 2>/dev/null | wider)"
[ -z "$wide" ] || fail "the manual page is wider than 80 columns as shown: $wide"

# The completion, as bash calls it at the end of a command line, in a folder
# of aircraft files and others.
mkdir -p "$work/fleet/HANGAR" "$work/fleet/DIR.AIR"
touch "$work/fleet/A.AIR" "$work/fleet/b.air" "$work/fleet/notes.txt"
completions() {
    (cd "$work/fleet" && PATH="$(dirname "$cli"):$PATH" COMP_LINE="$1" bash -c '
        source "$0"
        COMP_POINT=${#COMP_LINE}
        _vantorel4_cli
        printf "%s\n" "${COMPREPLY[@]}" | sort | paste -s -d " "' "$completion")
}
expect() {
    local got
    got="$(completions "$1")"
    [ "$got" = "$2" ] || fail "completing \"$1\" gave \"$got\", not \"$2\""
}
expect "vantorel4-cli s" "set show"
expect "vantorel4-cli show --" "-- --csv --help --json --jsonl"
expect "vantorel4-cli show " "A.AIR DIR.AIR HANGAR b.air"
expect "vantorel4-cli show -- --json " "A.AIR DIR.AIR HANGAR b.air"
expect "vantorel4-cli diff A.AIR " "A.AIR DIR.AIR HANGAR b.air"
expect "vantorel4-cli diff A.AIR b.air " ""
expect "vantorel4-cli set --dry-run A" "A.AIR"
expect "vantorel4-cli set --as-typed -- A.AIR eng" "engineCount="
expect "vantorel4-cli set A.AIR name=x jetF" "jetFuelConsumption="
expect "vantorel4-cli set A.AIR engineCount=" ""
# Only the fields that can be set on their own.
expect "vantorel4-cli set A.AIR cl" ""
expect "vantorel4-cli set A.AIR overspeedM" "overspeedMach="
# Many files: the fields, "--", then files; undo, redo and revert take many.
expect "vantorel4-cli set eng" "engineCount="
expect "vantorel4-cli set engineCount=2 -- " "A.AIR DIR.AIR HANGAR b.air"
expect "vantorel4-cli set --force engineCount=2 dryWeight=1 -- A.AIR " "A.AIR DIR.AIR HANGAR b.air"
expect "vantorel4-cli undo -- A.AIR " "A.AIR DIR.AIR HANGAR b.air"
expect "vantorel4-cli history A.AIR " ""
expect "vantorel4-cli fields " ""
expect "vantorel4-cli fields --s" "--settable"
exit $status
