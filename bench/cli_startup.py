#!/usr/bin/env python3
"""vantorel4-cli's start, against a C program that does nothing.

usage: python3 bench/cli_startup.py BUILD_DIR [RUNS]

`vantorel4-cli --version` and a C program whose main returns 0 (built here
with cc -O2), in turn, RUNS (300) times after ten unmeasured runs of each,
their output to /dev/null. Each run's wall time from start to exit and its
processor time (user and system); medians, and their ratio, with the goal of
at most 1.5.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def timed(args):
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        p = subprocess.Popen(args, stdout=sink)
    _, status, usage = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(f"{args[0]} exited with {status}")
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    work = tempfile.mkdtemp(prefix="vantorel4-cli-startup-")
    try:
        nothing = os.path.join(work, "nothing")
        with open(nothing + ".c", "w") as f:
            f.write("int main(void) { return 0; }\n")
        subprocess.run(["cc", "-O2", "-o", nothing, nothing + ".c"], check=True)
        commands = {"vantorel4-cli --version": [os.path.join(build, "cli", "vantorel4-cli"), "--version"],
                    "a C program that does nothing": [nothing]}
        figures = {k: [] for k in commands}
        for _ in range(10):
            for args in commands.values():
                timed(args)
        for _ in range(runs):
            for k, args in commands.items():
                figures[k].append(timed(args))
        print(f"medians of {runs} runs; load average {os.getloadavg()[0]:.1f}")
        medians = {k: [statistics.median(f[j] for f in figures[k]) for j in (0, 1)] for k in commands}
        for k, (wall, cpu) in medians.items():
            print(f"{k:30} {wall * 1e6:7.0f} us wall {cpu * 1e6:7.0f} us processor")
        (cli_wall, cli_cpu), (c_wall, c_cpu) = medians.values()
        print(f"{'ratio':30} {cli_wall / c_wall:7.2f}    wall {cli_cpu / c_cpu:7.2f}    processor (goal: at most 1.5)")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
