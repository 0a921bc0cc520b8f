#!/usr/bin/env python3
"""The peak memory of a fleet's `set` whose histories are near their bound,
as each history may be read.

usage: python3 bench/fleet_memory.py BUILD_DIR [FILES]

In a fresh folder, FILES (256, a whole group) copies of the sample trainer,
each given a history near its bound of 1 MiB by `set` runs of ten fields
over them all (in a state folder of the benchmark's own). Then one run of
`set dryWeight=... -- FILE...` over them, the fleet and its histories put
back as they were before each:

  from the end  each history read from its end, by way of its summary
  read whole    the summaries taken away first: each history read whole,
                every change decoded, as the first run after they are lost
  compacted     the run, of those that follow, that takes every history
                past its bound and so compacts each

Each run's peak resident memory (the system's account of the finished
process, as GNU time gives it: a process of its own starts each, so that
this script's memory is not counted), the same less that of one `set` of
one file with a short history, and its wall time.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

from trainer_fleet import make_fleet

LIMIT = 1 << 20
FIELDS = ("fuselageDrag", "flapsDrag", "gearDrag", "flapsLift", "spoilerDrag", "dryWeight", "wingArea",
          "crashResistance", "rollRate", "pitchRate")


def run(args, folder, account):
    """Peak resident KiB and wall seconds of one run."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        subprocess.run(["/usr/bin/time", "-f", "%x %M", "-o", account] + args, cwd=folder, stdout=sink, check=False)
    wall = time.perf_counter() - start
    with open(account) as f:
        status, peak = f.read().split()
    if status != "0":
        sys.exit(f"{' '.join(args[:2])} exited with {status}")
    return int(peak), wall


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip().splitlines()[3])
    build = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 256
    cli = os.path.join(build, "cli", "vantorel4-cli")
    make_samples = os.path.join(build, "samples", "make_samples")
    work = tempfile.mkdtemp(prefix="fleet-memory-")
    account = os.path.join(work, "account")
    try:
        kept = os.path.join(work, "kept")
        names = [f"F{i:03d}.AIR" for i in range(count)]
        fleet, state, _ = make_fleet(work, make_samples, names + ["ONE.AIR"])
        histories = os.path.join(state, "vantorel4")

        def longest():
            return max(os.path.getsize(os.path.join(histories, f)) for f in os.listdir(histories)
                       if f.endswith(".history"))

        def fill(room):
            runs = 0
            while runs == 0 or longest() < LIMIT - room:
                values = [f"{f}={100 + runs % 2 + k}" for k, f in enumerate(FIELDS)]
                run([cli, "set", *values, "--"] + names, fleet, account)
                runs += 1
            return runs

        one, _ = run([cli, "set", "dryWeight=1234", "--", "ONE.AIR"], fleet, account)
        runs = fill(16 << 10)
        length = longest()
        # Put back in place, so that each file and history keeps its identity
        # and each summary still holds.
        shutil.copytree(work, kept, ignore=shutil.ignore_patterns("kept"))

        def put_back():
            for folder in (fleet, histories):
                for name in os.listdir(folder):
                    if not os.path.exists(os.path.join(kept, os.path.relpath(folder, work), name)):
                        os.remove(os.path.join(folder, name))
            for folder in (fleet, histories):
                source = os.path.join(kept, os.path.relpath(folder, work))
                for name in os.listdir(source):
                    shutil.copyfile(os.path.join(source, name), os.path.join(folder, name))

        figures = {}
        weight = ["dryWeight=300", "--"] + names
        put_back()
        figures["from the end"] = run([cli, "set", *weight], fleet, account)
        put_back()
        for name in os.listdir(histories):
            if name.endswith(".summary"):
                os.remove(os.path.join(histories, name))
        figures["read whole"] = run([cli, "set", *weight], fleet, account)
        put_back()
        for i in range(1000):
            before = longest()
            figures["compacted"] = run([cli, "set", f"dryWeight={300 + i % 2}", "--"] + names, fleet, account)
            if longest() < before:
                break

        print(f"{count} copies of the sample trainer, each history {length} bytes after {runs} runs of set "
              f"(bound {LIMIT}); one set of one file with a short history: peak {one / 1024:.1f} MiB")
        print(f"{'histories':13} {'peak':>10} {'above one':>10} {'wall':>8}")
        for key, (peak, wall) in figures.items():
            print(f"{key:13} {peak / 1024:6.1f} MiB {(peak - one) / 1024:6.1f} MiB {wall:6.2f} s")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
