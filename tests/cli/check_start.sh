#!/usr/bin/env bash
# Nothing of the core's or the command line's own runs before main: an object
# at namespace scope built at run time (a std::vector, a std::string) would
# be built for every command, --version among them, whether it uses it or
# not. Each is made at its first use instead, or is constexpr.
# usage: check_start.sh LIBRARY...
set -euo pipefail
built="$(nm -A "$@" | grep _GLOBAL__sub_I || true)"
if [ -n "$built" ]; then
    echo "built before main (make each at its first use):"
    echo "$built"
    exit 1
fi
