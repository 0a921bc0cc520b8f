#!/usr/bin/env bash
# make_samples as a user runs it: its usage for --help, a refusal for any
# other option, and in neither case a folder named after the option.
# usage: make_samples_test.sh MAKE_SAMPLES
set -euo pipefail
make_samples="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() {
    echo "FAILED: $*"
    status=1
}
# expect STATUS STREAM ARGUMENT...: the exit status, and which stream holds
# the usage (the other stays empty).
expect() {
    local want="$1" stream="$2" got=0
    shift 2
    "$make_samples" "$@" >out 2>err || got=$?
    [ "$got" = "$want" ] || fail "make_samples $* exited with $got, not $want"
    grep -q '^usage: make_samples FOLDER' "$stream" || fail "make_samples $* gave no usage on std$stream"
    local other=out
    [ "$stream" = out ] && other=err
    [ ! -s "$other" ] || fail "make_samples $* wrote to std$other: $(cat "$other")"
    [ -z "$(ls -A | grep -vx -e out -e err)" ] || fail "make_samples $* made $(ls -A | tr "\n" " ")"
}
expect 0 out --help
expect 0 out -h
expect 2 err --frobnicate
expect 2 err -x
expect 2 err
expect 2 err one two

"$make_samples" -x 2>err || true
grep -qF 'unknown option "-x"' err || fail "the refusal does not quote the option: $(cat err)"

"$make_samples" fleet >out || fail "make_samples fleet failed"
[ "$(find fleet -type f | wc -l)" -eq 7 ] || fail "make_samples fleet wrote $(ls fleet)"
exit $status
