#!/usr/bin/env bash
# Fails when a program's RUNPATH or RPATH has an entry that names no fixed
# folder: an empty or relative entry is searched from the current folder, the
# one the user's aircraft files are in, before the system's libraries.
# usage: check_runpath.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
    while IFS= read -r path; do
        IFS=: read -r -a entries <<<"$path:"
        for entry in "${entries[@]}"; do
            case "$entry" in
            /* | '$ORIGIN' | '$ORIGIN/'*) ;;
            *) echo "$program: the run path [$path] has an empty or relative entry"; status=1; break ;;
            esac
        done
    done < <(readelf -d "$program" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
done
exit $status
