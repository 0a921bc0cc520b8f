#!/usr/bin/env bash
# Every build/run/... path that the README's "Two commands" names is made by
# the run preset, which scripts/run builds: a configured file, or an output
# of the preset's build targets. Configures the preset in FOLDER; builds
# nothing.
# usage: check_run_build.sh SOURCE_FOLDER FOLDER
set -euo pipefail
source="$1" folder="$2"
cmake -S "$source" --preset run -B "$folder" --fresh >/dev/null
targets="$(python3 -c '
import json, sys
presets = json.load(open(sys.argv[1]))["buildPresets"]
print(" ".join(next(p for p in presets if p["name"] == "run")["targets"]))' "$source/CMakePresets.json")"
# The section runs from its heading to the next one.
paths="$(awk '/^## / { inside = ($0 == "## Two commands") } inside' "$source/README.md" \
    | grep -o 'build/run/[^ `)]*' | sort -u)"
[ -n "$paths" ] || { echo "the README's Two commands name nothing in build/run"; exit 1; }
# shellcheck disable=SC2086 # the targets are words
commands="$(ninja -C "$folder" -t commands $targets)"
status=0
for path in $paths; do
    inside="${path#build/run/}"
    [ -e "$folder/$inside" ] && continue
    grep -qF -- "-o $inside " <<<"$commands" || {
        echo "the README names $path, which the run preset ($targets) does not make"
        status=1
    }
done
exit $status
