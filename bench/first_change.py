#!/usr/bin/env python3
"""A file's first `set` in a state folder that holds many histories, against
a `set` of a file that already has one.

usage: python3 bench/first_change.py BUILD_DIR [HISTORIES] [RUNS]

In a fresh folder under BUILD_DIR (on its disk; the state folder beside the
files), HISTORIES (5,000) copies of the sample trainer, each given a history
by one unmeasured fleet `set`. Then, in turn, RUNS (15) times:
  - kept:   `set` of a file that has its history (a value that alternates,
            so that each is a change);
  - first:  `set` of a fresh copy that has none: its history is looked for
            under its other names before one is begun;
  - listed again: the same, with the state folder's list of identities
            taken away first (unmeasured), as an older version left the
            folder: every history is looked at once, and the list made again.
Each run's wall time from start to exit and its processor time (user and
system); medians, their ratios to `kept`, and the load average before and
after. The goal: `first` at most 1.2 times `kept`.
"""

import os
import shutil
import statistics
import sys
import tempfile

from trainer_fleet import make_fleet, run


def main():
    if len(sys.argv) not in (2, 3, 4):
        sys.exit(__doc__.strip().splitlines()[3])
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 15
    cli = os.path.join(build, "cli", "vantorel4-cli")
    make_samples = os.path.join(build, "samples", "make_samples")
    for program in (cli, make_samples):
        if not os.access(program, os.X_OK):
            sys.exit(f"first_change.py: {program} is not built")
    work = tempfile.mkdtemp(prefix="first-change-", dir=build)
    try:
        names = [f"F{i:05d}.AIR" for i in range(count)]
        fleet, state, trainer = make_fleet(work, make_samples, names)
        run([cli, "set", "dryWeight=1000", "--"] + names, fleet)
        load_before = os.getloadavg()

        fresh = 0

        def new_file():
            nonlocal fresh
            fresh += 1
            name = f"NEW{fresh:05d}.AIR"
            shutil.copyfile(trainer, os.path.join(fleet, name))
            return name

        def listed_again():
            os.remove(os.path.join(state, "vantorel4", "identities"))
            return new_file()

        figures = {"kept": [], "first": [], "listed again": []}
        weight = 1000
        for _ in range(runs):
            weight = 3000 - weight
            figures["kept"].append(run([cli, "set", "--", names[0], f"dryWeight={weight}"], fleet))
            for key, prepare in (("first", new_file), ("listed again", listed_again)):
                name = prepare()
                figures[key].append(run([cli, "set", "--", name, "dryWeight=1500"], fleet))
        load_after = os.getloadavg()

        def median(key, k):
            return statistics.median(f[k] for f in figures[key]) * 1e3

        print(f"{count} histories in the state folder, on the disk beside the files; medians of {runs} "
              f"alternated runs; load average {load_before[0]:.1f} before, {load_after[0]:.1f} after")
        print(f"{'':13} {'wall':>9} {'/ kept':>7} {'cpu':>9} {'/ kept':>7}")
        for key in figures:
            wall, cpu = median(key, 0), median(key, 1)
            print(f"{key:13} {wall:6.2f} ms {wall / median('kept', 0):7.2f} {cpu:6.2f} ms "
                  f"{cpu / median('kept', 1):7.2f}")
        print("goal: first / kept at most 1.2")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
