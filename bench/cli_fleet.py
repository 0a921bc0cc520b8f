#!/usr/bin/env python3
"""vantorel4-cli over a fleet of any size, against `head` reading the same
files' first 8 KiB.

usage: python3 bench/cli_fleet.py BUILD_DIR [FILES] [RUNS] [KEPT] [--before OTHER_BUILD_DIR]

In a fresh folder, the seven sample aircraft (make_samples), and FILES
(20,000) copies of them in another, ten of which `set` has changed, so that
they have a history (in a state folder of the benchmark's own); and in a
third KEPT (5,000) copies, each of which `set` has changed once, so that
each has a small history. Each form of `show` (the table, --json, --jsonl,
--csv) runs over the three folders, and `head -q -c 8192` over the two
large ones, in turn, RUNS (9) times after one unmeasured run of each; every
output goes to /dev/null. Each run's peak resident memory is the system's account
of the finished process, as GNU time gives it (a process of its own
starts each, so that this script's memory is not counted); its time is the
wall time from start to exit, and its processor time (user and system),
steadier on a busy machine, the system's account of GNU time and the
program together, to the microsecond. Medians are printed, with the goals:
peak memory over FILES files at most 1.5 times that over 7, time at most 2
times head's over the same files, with or without their histories. With
--before, the vantorel4-cli of another build (main's, say) runs too, in
turn with this one's and head, on the same files and state folder, and its
figures are printed beside, marked "before".
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def run(args, folder, account):
    """Wall seconds, peak resident KiB and processor seconds of one run."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        timer = subprocess.Popen(["/usr/bin/time", "-f", "%x %M", "-o", account] + args, cwd=folder, stdout=sink)
        # The timer's account includes the program's, to the microsecond.
        _, _, usage = os.wait4(timer.pid, 0)
    wall = time.perf_counter() - start
    with open(account) as f:
        status, peak = f.read().split()
    if status != "0":
        sys.exit(f"{args[0]} exited with {status}")
    return wall, int(peak), usage.ru_utime + usage.ru_stime


def main():
    args = sys.argv[1:]
    before = None
    if "--before" in args:
        at = args.index("--before")
        before = os.path.join(os.path.abspath(args[at + 1]), "cli", "vantorel4-cli")
        del args[at : at + 2]
    build = os.path.abspath(args[0])
    count = int(args[1]) if len(args) > 1 else 20000
    runs = int(args[2]) if len(args) > 2 else 9
    kept_count = int(args[3]) if len(args) > 3 else 5000
    cli = os.path.join(build, "cli", "vantorel4-cli")
    # Each program measured: this build's, and the one before it if given.
    programs = [("", cli)] + ([(" before", before)] if before else [])
    make_samples = os.path.join(build, "samples", "make_samples")
    work = tempfile.mkdtemp(prefix="vantorel4-cli-fleet-")
    try:
        small = os.path.join(work, "small")
        large = os.path.join(work, "large")
        os.mkdir(small)
        os.mkdir(large)
        subprocess.run([make_samples, small], check=True, stdout=subprocess.DEVNULL)
        samples = sorted(os.listdir(small))
        names = [f"F{i:05d}.AIR" for i in range(count)]
        for i, name in enumerate(names):
            shutil.copyfile(os.path.join(small, samples[i % len(samples)]), os.path.join(large, name))

        state = os.path.join(work, "state")
        os.environ["XDG_STATE_HOME"] = state
        for name in names[:: max(1, count // 10)]:
            subprocess.run([cli, "set", "--", name, "dryWeight=1234"], cwd=large, check=True, stdout=subprocess.DEVNULL)

        kept = os.path.join(work, "kept")
        os.mkdir(kept)
        kept_names = [f"H{i:05d}.AIR" for i in range(kept_count)]
        for i, name in enumerate(kept_names):
            shutil.copyfile(os.path.join(small, samples[i % len(samples)]), os.path.join(kept, name))
        # A file's first change looks through every history for one it had
        # under another name: made a hundred to a state folder, the histories
        # are then put together where show looks.
        for start in range(0, kept_count, 100):
            batch = os.path.join(work, "batch")
            for name in kept_names[start : start + 100]:
                subprocess.run([cli, "set", "--", name, "dryWeight=1234"], cwd=kept, check=True,
                               stdout=subprocess.DEVNULL, env=dict(os.environ, XDG_STATE_HOME=batch))
            for history in os.listdir(os.path.join(batch, "vantorel4")):
                os.rename(os.path.join(batch, "vantorel4", history), os.path.join(state, "vantorel4", history))
            shutil.rmtree(batch)

        forms = [("table", []), ("--json", ["--json"]), ("--jsonl", ["--jsonl"]), ("--csv", ["--csv"])]
        forms = [(form + mark, program, option) for form, option in forms for mark, program in programs]
        commands = {"head": (["head", "-q", "-c", "8192", "--"] + names, large),
                    "head K": (["head", "-q", "-c", "8192", "--"] + kept_names, kept)}
        for form, program, option in forms:
            commands[form + " 7"] = ([program, "show"] + option + ["--"] + samples, small)
            commands[form + " N"] = ([program, "show"] + option + ["--"] + names, large)
            commands[form + " K"] = ([program, "show"] + option + ["--"] + kept_names, kept)
        figures = {key: [] for key in commands}
        account = os.path.join(work, "account")
        for key, (command, folder) in commands.items():
            run(command, folder, account)  # the files into the page cache, the program into memory
        load_before = os.getloadavg()
        for _ in range(runs):
            for key, (command, folder) in commands.items():
                figures[key].append(run(command, folder, account))
        load_after = os.getloadavg()

        def median(key, k):
            return statistics.median(f[k] for f in figures[key])

        head_time, head_cpu = median("head", 0), median("head", 2)
        print(f"{count} copies of the {len(samples)} sample aircraft; medians of {runs} runs; "
              f"load average {load_before[0]:.1f} before, {load_after[0]:.1f} after")
        print(f"head -c 8192 of each: {head_time * 1000:.0f} ms wall, {head_cpu * 1000:.0f} ms processor, "
              f"{median('head', 1) / 1024:.1f} MiB")
        print(f"{'form':15} {'peak, 7':>9} {'peak, N':>9} {'ratio':>6} {'wall, N':>9} {'/ head':>7} "
              f"{'cpu, N':>8} {'/ head':>7}")
        for form, _, _ in forms:
            peak7 = median(form + " 7", 1) / 1024
            peakN = median(form + " N", 1) / 1024
            timeN, cpuN = median(form + " N", 0), median(form + " N", 2)
            print(f"{form:15} {peak7:7.1f} M {peakN:7.1f} M {peakN / peak7:6.2f} {timeN * 1000:6.0f} ms "
                  f"{timeN / head_time:7.2f} {cpuN * 1000:5.0f} ms {cpuN / head_cpu:7.2f}")
        print("goals: peak ratio at most 1.5, time / head at most 2")
        kept_time, kept_cpu = median("head K", 0), median("head K", 2)
        print(f"{kept_count} copies, each with a history of one change; head -c 8192 of each: "
              f"{kept_time * 1000:.0f} ms wall, {kept_cpu * 1000:.0f} ms processor")
        print(f"{'form':15} {'wall, K':>9} {'/ head':>7} {'cpu, K':>8} {'/ head':>7}")
        for form, _, _ in forms:
            timeK, cpuK = median(form + " K", 0), median(form + " K", 2)
            print(f"{form:15} {timeK * 1000:6.0f} ms {timeK / kept_time:7.2f} {cpuK * 1000:5.0f} ms "
                  f"{cpuK / kept_cpu:7.2f}")
        print("goal: time / head at most 2")
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
