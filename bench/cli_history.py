#!/usr/bin/env python3
"""vantorel4-cli on a file whose history is near its bound, against the same
on a file with one recorded change.

usage: python3 bench/cli_history.py BUILD_DIR [RUNS]

In a fresh folder, two copies of one sample aircraft, in a state folder of
the benchmark's own: ONE.AIR with one change recorded by `set`, FULL.AIR
with a history near its bound of 1 MiB, made by `set` runs of five fields
each (stopping short of the bound by what the measured runs add). Then, on
each file in turn, RUNS (15) times after one unmeasured run of each:

  show      show -- FILE
  set       set -- FILE dryWeight=... (of alternating values: each a change)
  undo      undo -- FILE, then an unmeasured redo that brings it back
  history   history -- FILE into a pipe closed after its first 24 lines, as
            a pager's first screen: until the program has ended

Each run's wall time from start to exit, and its processor time (user and
system), steadier on a busy machine; medians, and their ratios, with the
goal of at most 1.2 for show and set.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LIMIT = 1 << 20


def timed(args, folder, lines=None):
    """Wall and processor seconds of one run; with `lines`, its output is
    read until that many lines and the pipe closed."""
    start = time.perf_counter()
    if lines is None:
        with open(os.devnull, "wb") as sink:
            p = subprocess.Popen(args, cwd=folder, stdout=sink, stderr=sink)
    else:
        p = subprocess.Popen(args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        for _ in range(lines):
            if not p.stdout.readline():
                break
        p.stdout.close()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if lines is None and status != 0:
        sys.exit(f"{' '.join(args)} exited with {status}")
    return wall, usage.ru_utime + usage.ru_stime


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    cli = os.path.join(build, "cli", "vantorel4-cli")
    make_samples = os.path.join(build, "samples", "make_samples")
    work = tempfile.mkdtemp(prefix="vantorel4-cli-history-")
    try:
        samples = os.path.join(work, "samples")
        os.mkdir(samples)
        subprocess.run([make_samples, samples], check=True, stdout=subprocess.DEVNULL)
        for name in ("ONE.AIR", "FULL.AIR"):
            shutil.copyfile(os.path.join(samples, "KESTREL.AIR"), os.path.join(work, name))
        state = os.path.join(work, "state")
        os.environ["XDG_STATE_HOME"] = state

        def run(*args):
            subprocess.run([cli, *args], cwd=work, check=True, stdout=subprocess.DEVNULL)

        def history_length():
            folder = os.path.join(state, "vantorel4")
            return max(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder) if f.endswith(".history"))

        run("set", "--", "ONE.AIR", "dryWeight=1234")
        # Each measured set adds one record, and undo and redo one each.
        room = 4 * (runs + 1) * 600 + (32 << 10)
        fields = ("dryWeight", "wingArea", "rollRate", "pitchRate", "yawRate")
        i = 0
        while history_length() < LIMIT - room:
            run("set", "--", "FULL.AIR", *(f"{f}={100 + i % 2 + k}" for k, f in enumerate(fields)))
            i += 1
        full_before = history_length()

        values = {}

        def set_args(name):
            values[name] = 1201 if values.get(name) == 1200 else 1200
            return [cli, "set", "--", name, f"dryWeight={values[name]}"]

        kinds = {
            "show": lambda name: timed([cli, "show", "--", name], work),
            "set": lambda name: timed(set_args(name), work),
            "undo": lambda name: (timed([cli, "undo", "--", name], work), run("redo", "--", name))[0],
            "history": lambda name: timed([cli, "history", "--", name], work, lines=24),
        }
        figures = {(k, n): [] for k in kinds for n in ("ONE.AIR", "FULL.AIR")}
        for k, measure in kinds.items():
            for n in ("ONE.AIR", "FULL.AIR"):
                measure(n)
        for _ in range(runs):
            for k, measure in kinds.items():
                for n in ("ONE.AIR", "FULL.AIR"):
                    figures[(k, n)].append(measure(n))

        def median(k, n, j):
            return statistics.median(f[j] for f in figures[(k, n)])

        print(f"histories: one change, {i} runs of set to {full_before} bytes ({history_length()} after; "
              f"bound {LIMIT}); medians of {runs} runs; load average {os.getloadavg()[0]:.1f}")
        print(f"{'command':8} {'one, wall':>10} {'full, wall':>11} {'ratio':>6} {'one, cpu':>9} {'full, cpu':>10} "
              f"{'ratio':>6}  goal")
        for k in kinds:
            one_wall, full_wall = median(k, "ONE.AIR", 0), median(k, "FULL.AIR", 0)
            one_cpu, full_cpu = median(k, "ONE.AIR", 1), median(k, "FULL.AIR", 1)
            goal = "at most 1.2" if k in ("show", "set") else ""
            print(f"{k:8} {one_wall * 1000:7.2f} ms {full_wall * 1000:8.2f} ms {full_wall / one_wall:6.2f} "
                  f"{one_cpu * 1000:6.2f} ms {full_cpu * 1000:7.2f} ms {full_cpu / one_cpu:6.2f}  {goal}")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
