#!/usr/bin/env bash
# Runs vantorel4-cli as a user does, on a fresh sample fleet: exit statuses,
# what goes to which stream, valid JSON, a change made and then seen, names
# beyond ASCII in arguments and file names, a dry run, a missing file.
# usage: smoke_test.sh CLI MAKE_SAMPLES [EMULATOR...]   (EMULATOR: wine)
set -euo pipefail
cli="$(realpath "$1")"
make_samples="$(realpath "$2")"
shift 2
emulator=("$@")
export LC_ALL=C.UTF-8
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
"${emulator[@]}" "$make_samples" . >/dev/null

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
# run STATUS ARGUMENT...: runs the program, its streams into out and err.
run() {
    local want="$1" got=0
    shift
    "${emulator[@]}" "$cli" "$@" >out 2>err || got=$?
    [ "$got" = "$want" ] || fail "vantorel4-cli $* exited with $got, not $want; it said: $(cat out err)"
}
json() { python3 -c "import json, sys; d = json.load(open('out', encoding='utf-8')); $1"; }

run 0 --version
grep -qxE 'vantorel4-cli [0-9]+\.[0-9]+' out || fail "--version said: $(cat out)"

run 0 show --json -- ./*.AIR ./*.air
json 'assert len(d) == 7, len(d); assert [f["fields"]["name"]["shown"] for f in d if f["file"] == "./KESTREL.AIR"] == ["Kestrel Trainer"]'
[ ! -s err ] || fail "show wrote to the error stream: $(cat err)"
# One object a line, each in the place of its argument, an unreadable one too.
run 1 show --jsonl -- OSPREYJT.AIR GONE.AIR KESTREL.AIR
python3 -c "
import json
d = [json.loads(line) for line in open('out', encoding='utf-8')]
assert [f['file'] for f in d] == ['OSPREYJT.AIR', 'GONE.AIR', 'KESTREL.AIR'], d
assert 'error' in d[1] and d[0]['fields']['overspeedMach']['value'] == 0.810009765625, d[0]['fields']['overspeedMach']
" || fail "show --jsonl said: $(cat out)"
grep -q GONE.AIR err || fail "the unreadable file was not told: $(cat err)"

cp KESTREL.AIR BEFORE.AIR
run 0 set -- KESTREL.AIR engineCount=3 name=Café
[ ! -s out ] && [ ! -s err ] || fail "set said: $(cat out err)"
run 0 show --json KESTREL.AIR
json 'f = d[0]["fields"]; assert f["engineCount"] == {"shown": " 3", "value": 3, "stored": [3]}, f["engineCount"]; assert f["name"]["shown"].rstrip() == "Café" and f["name"]["stored"][:4] == [67, 97, 102, 233], f["name"]'
run 0 diff BEFORE.AIR KESTREL.AIR
grep -q '^engineCount ' out && grep -q '^name .*Café' out || fail "diff said: $(cat out)"

# A name with control characters is refused, nothing written; one stored by
# another program, with a quote and a backslash too, is still valid JSON,
# read back as it was written.
cp KESTREL.AIR NAMED.AIR
run 1 set KESTREL.AIR name=$'a\x01z'
grep -q 'U+0001' err || fail "the control character was not named: $(cat err)"
cmp -s KESTREL.AIR NAMED.AIR || fail "a refused name was written"
printf 'a\001"\\\177\tz' | dd of=KESTREL.AIR bs=1 seek=8 conv=notrunc status=none
run 0 show --json KESTREL.AIR
json 'assert d[0]["fields"]["name"]["shown"].rstrip(" ") == "a\x01\"\\\x7f\tz", d[0]["fields"]["name"]'
if [ ${#emulator[@]} -eq 0 ]; then
    # A file name that is not UTF-8, as Linux allows.
    cp BEFORE.AIR $'\xff.AIR'
    run 0 show --json $'\xff.AIR'
    json 'assert d[0]["file"] == "\ufffd.AIR", d[0]["file"]'
fi

cp BEFORE.AIR "Café fleet.AIR"
run 0 show --csv "Café fleet.AIR"
[ "$(sed -n 2p out | cut -d, -f1)" = "Café fleet.AIR" ] || fail "show --csv said: $(cat out)"
run 0 set --dry-run "Café fleet.AIR" wingArea=200
grep -q '^Café fleet.AIR: wingArea at ' out || fail "set --dry-run said: $(cat out)"
cmp -s BEFORE.AIR "Café fleet.AIR" || fail "set --dry-run changed the file"

run 1 set BEFORE.AIR wingArea=40000 engineCount=2
cmp -s BEFORE.AIR "Café fleet.AIR" || fail "a refused set changed the file"
grep -q 'BEFORE.AIR: wingArea: ' err || fail "the refusal said: $(cat err)"
# A text that is not a number as a whole is refused unless read as typed.
run 1 set BEFORE.AIR overspeedMach=0,8
cmp -s BEFORE.AIR "Café fleet.AIR" || fail "a refused set changed the file"
grep -q 'would read it as 0 ' err || fail "the strict refusal said: $(cat err)"
run 0 set --as-typed -- BEFORE.AIR flapsDrag=12abc
run 0 show --json BEFORE.AIR
json 'assert d[0]["fields"]["flapsDrag"]["stored"] == [12], d[0]["fields"]["flapsDrag"]'
cp "Café fleet.AIR" BEFORE.AIR
run 1 set GONE.AIR engineCount=1
[ ! -e GONE.AIR ] || fail "set created GONE.AIR"
[ ! -s out ] && grep -q GONE.AIR err || fail "set of a missing file said: $(cat out err)"
run 2 show
run 2 frobnicate
run 0 diff BEFORE.AIR BEFORE.AIR
[ ! -s out ] || fail "diff of a file with itself said: $(cat out)"
if [ ${#emulator[@]} -ne 0 ]; then
    # Windows hands wildcards to the program, which expands them.
    run 0 show --csv 'P*.AIR'
    [ "$(sed -n 2p out | cut -d, -f1)" = PELICAN.AIR ] || fail "show --csv 'P*.AIR' said: $(cat out)"
else
    # A file that can be read but not written is shown all the same.
    chmod a-w BEFORE.AIR
    run 0 show BEFORE.AIR
    chmod u+w BEFORE.AIR
fi
if [ ${#emulator[@]} -eq 0 ] && [ -w /dev/full ]; then
    got=0
    "$cli" show BEFORE.AIR >/dev/full 2>err || got=$?
    [ "$got" = 1 ] || fail "show into a full device exited with $got"
fi
echo "vantorel4-cli smoke test passed"
