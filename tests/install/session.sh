# What the checks that start the program on a headless display share: a
# folder of their own that goes at the end, the processes they start, ended
# last first at the end, and the waits for each to be ready. Sourced, not run.

# The welcome page's window title, which the checks look for.
welcome_title="   WELCOME TO VANTOREL 4.06"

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

# start_program PROGRAM MAKE_SAMPLES NAME=VALUE...: PROGRAM in the background,
# in a new folder of sample aircraft, with these variables set, its output
# into $work/program.log; its process is the last of $pids.
start_program() {
    local program="$1" make_samples="$2"
    shift 2
    "$make_samples" "$work/aircraft" >/dev/null
    (cd "$work/aircraft" && exec env "$@" "$program" >"$work/program.log" 2>&1) &
    pids+=($!)
}
