"""What the fleet benchmarks share: a fleet of copies of the sample trainer
with a state folder of its own, and the time one run takes."""

import os
import shutil
import subprocess
import sys
import time


def make_fleet(work, make_samples, names):
    """In the folder `work`: the samples, `fleet` with a copy of the sample
    trainer under each of `names`, and `state`, the state folder
    (XDG_STATE_HOME) of every run from now on. Returns the fleet's folder,
    the state folder and the trainer's file."""
    samples = os.path.join(work, "samples")
    fleet = os.path.join(work, "fleet")
    state = os.path.join(work, "state")
    for folder in (samples, fleet, state):
        os.mkdir(folder)
    subprocess.run([make_samples, samples], check=True, stdout=subprocess.DEVNULL)
    trainer = os.path.join(samples, "KESTREL.AIR")
    for name in names:
        shutil.copyfile(trainer, os.path.join(fleet, name))
    os.environ["XDG_STATE_HOME"] = state
    return fleet, state, trainer


def run(args, folder):
    """Wall seconds and processor seconds of one run."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(args, cwd=folder, stdout=sink)
        _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{args[0]} exited with {status >> 8}")
    return wall, usage.ru_utime + usage.ru_stime
