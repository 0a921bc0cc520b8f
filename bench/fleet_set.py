#!/usr/bin/env python3
"""A fleet's `set` on a disk: one process for all the files, against a loop
of one `set` a file and against the floor of a small C program.

usage: python3 bench/fleet_set.py BUILD_DIR [FILES] [RUNS] [--before OTHER_BUILD_DIR]

In a fresh folder under BUILD_DIR (which must lie on a disk, not tmpfs: its
file system is printed, and the state folder lies beside the files, on the
same one), FILES (2,000) copies of the sample trainer, each given a history
by one unmeasured `set dryWeight=... -- FILE...` over them all (timed and
printed too: every history is new then). Then, in turn, RUNS (7) times:
  - loop:  a bash loop of `vantorel4-cli set -- FILE dryWeight=...`, one
           process a file, as a script without the fleet form does it;
  - fleet: one `vantorel4-cli set dryWeight=... -- FILE...`;
  - floor: BUILD_DIR/bench/two_bytes FILE..., which writes the same 2 bytes
           into each file with one fdatasync a file.
Every other round runs them the other way round, and before each run what
the one before left is brought to disk (sync), untimed. The dry weight
alternates between two values, so that every `set` writes and records a
change. Each run's time is wall time from start to exit, and its processor
time (user and system) the system's account of the process and those it
waited for. Prints the medians per file, the ratios to the floor
(the goal: the fleet at most 1.5), and the load average before and after.
With --before, the fleet `set` of another build (main's, say) runs too, in
turn with the others, marked "before".
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from trainer_fleet import make_fleet, run


def main():
    args = sys.argv[1:]
    before = None
    if "--before" in args and args.index("--before") + 1 < len(args):
        at = args.index("--before")
        before = os.path.join(os.path.abspath(args[at + 1]), "cli", "vantorel4-cli")
        del args[at : at + 2]
    if len(args) not in (1, 2, 3):
        sys.exit(__doc__.strip().splitlines()[3])
    build = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 2000
    runs = int(args[2]) if len(args) > 2 else 7
    cli = os.path.join(build, "cli", "vantorel4-cli")
    floor = os.path.join(build, "bench", "two_bytes")
    make_samples = os.path.join(build, "samples", "make_samples")
    for program in (cli, floor, make_samples) + ((before,) if before else ()):
        if not os.access(program, os.X_OK):
            sys.exit(f"fleet_set.py: {program} is not built")
    work = tempfile.mkdtemp(prefix="fleet-set-", dir=build)
    try:
        kind = subprocess.run(["stat", "-f", "-c", "%T", work], check=True, capture_output=True,
                              text=True).stdout.strip()
        if kind == "tmpfs":
            sys.exit(f"fleet_set.py: {work} is on tmpfs; give a BUILD_DIR on a disk")
        names = [f"F{i:05d}.AIR" for i in range(count)]
        fleet, _, _ = make_fleet(work, make_samples, names)
        load_before = os.getloadavg()

        first, _ = run([cli, "set", "dryWeight=1000", "--"] + names, fleet)
        loop = 'cli=$1; weight=$2; shift 2; for f in "$@"; do "$cli" set -- "$f" dryWeight="$weight"; done'
        commands = {
            "loop": lambda weight: ["bash", "-c", loop, "loop", cli, str(weight)] + names,
            "fleet": lambda weight: [cli, "set", f"dryWeight={weight}", "--"] + names,
            "floor": lambda weight: [floor] + names,
        }
        if before:
            commands["before"] = lambda weight: [before, "set", f"dryWeight={weight}", "--"] + names
        figures = {key: [] for key in commands}
        weight = 1000
        for round_ in range(runs):
            # Every other round the other way round, and what the run before
            # left for the disk brought to it first, untimed: each run's syncs
            # wait for its own writes, not for those of the run before it.
            order = list(commands.items())
            for key, command in order if round_ % 2 == 0 else reversed(order):
                weight = 3000 - weight
                os.sync()
                figures[key].append(run(command(weight), fleet))
        load_after = os.getloadavg()

        def per_file(key, k, pick=statistics.median):
            return pick(f[k] for f in figures[key]) / count * 1e6

        print(f"{count} copies of the sample trainer on {kind}, the state folder beside them; "
              f"medians of {runs} alternated runs; load average {load_before[0]:.1f} before, "
              f"{load_after[0]:.1f} after")
        print(f"first fleet set, every history new: {first * 1e6 / count:.0f} µs a file")
        print(f"{'':6} {'wall a file':>12} {'(min':>6} {'max)':>6} {'/ floor':>8} {'cpu a file':>11} {'/ floor':>8}")
        for key in commands:
            wall, cpu = per_file(key, 0), per_file(key, 1)
            print(f"{key:6} {wall:9.0f} µs {per_file(key, 0, min):6.0f} {per_file(key, 0, max):6.0f} "
                  f"{wall / per_file('floor', 0):8.2f} {cpu:8.0f} µs {cpu / per_file('floor', 1):8.2f}")
        # Each round's fleet against the floor run beside it.
        for key in ("fleet", "before") if before else ("fleet",):
            rounds = sorted(f[0] / c[0] for f, c in zip(figures[key], figures["floor"]))
            print(f"{key} / floor, round by round: {', '.join(f'{r:.2f}' for r in rounds)}")
        print("goal: fleet wall / floor at most 1.5")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
