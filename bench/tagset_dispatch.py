#!/usr/bin/env python3
"""Events per second of `vekhost tagset` against a pure-Lua baseline that
builds the same event tables and calls the same do_event (`vekhost run`),
and the peak memory of the dispatch at two sizes of event file.

usage: bench/tagset_dispatch.py [--vekhost PATH] [--events N] [--runs K]

The event file is generated (rows of data cells, as bench/tagsets/
tally_baseline.lua builds them).  Goals: dispatch at most 1.3 times the
baseline per event; memory flat from N/10 to N events.
"""
import argparse
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def write_events(path, n):
    names = ["row", "data", "data", "data"]
    with open(path, "w") as f:
        for i in range(1, n + 1):
            k = i % 4
            state = "start" if i % 2 == 1 else "finish"
            value = f', "value": "cell {i}"' if k > 0 else ""
            f.write(f'{{"event": "{names[k]}", "vars": {{"state": "{state}", '
                    f'"row": {i}, "name": "t1"{value}}}}}\n')


def run(cmd):
    """Seconds and peak resident kilobytes of one run."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{done.stdout.decode()[-2000:]}{done.stderr.decode()}")
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    return elapsed, max(peak, before)


def peak_of(cmd):
    """Peak resident kilobytes, measured in a child of its own."""
    code = ("import resource,subprocess,sys;"
            "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,check=True);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", code] + cmd, stdout=subprocess.PIPE, check=True)
    return int(out.stdout)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--events", type=int, default=1000000)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    tagset = os.path.join(HERE, "tagsets", "tally.lua")
    with tempfile.TemporaryDirectory() as d:
        big, small = os.path.join(d, "big.jsonl"), os.path.join(d, "small.jsonl")
        write_events(big, a.events)
        write_events(small, a.events // 10)
        out = os.path.join(d, "out")
        dispatch = min(run([a.vekhost, "tagset", tagset, big, "--out", out])[0]
                       for _ in range(a.runs))
        baseline = min(run([a.vekhost, "run", "--scripts", os.path.join(HERE, "tagsets"),
                            "tally_baseline", f"events={a.events}"])[0]
                       for _ in range(a.runs))
        empty = min(run([a.vekhost, "tagset", tagset, small, "--out", out])[0]
                    for _ in range(a.runs))
        peak_small = peak_of([a.vekhost, "tagset", tagset, small, "--out", out])
        peak_big = peak_of([a.vekhost, "tagset", tagset, big, "--out", out])
    per_dispatch = dispatch / a.events * 1e6
    per_baseline = baseline / a.events * 1e6
    print(f"events              {a.events}")
    print(f"vekhost tagset      {dispatch:8.3f} s  {per_dispatch:6.2f} us/event  "
          f"{a.events / dispatch:10.0f} events/s")
    print(f"baseline (run)      {baseline:8.3f} s  {per_baseline:6.2f} us/event")
    print(f"ratio               {dispatch / baseline:8.2f}   (goal 1.30)")
    print(f"peak memory         {peak_small / 1024:8.1f} MiB at {a.events // 10} events, "
          f"{peak_big / 1024:.1f} MiB at {a.events} events (flat: about equal)")


if __name__ == "__main__":
    main()
