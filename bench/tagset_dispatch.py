#!/usr/bin/env python3
"""Instructions per event of `vekhost tagset` against a pure-Lua baseline
that builds each event's table as a Lua programmer would and calls the same
do_event (`vekhost run`), and the peak memory of the dispatch at two sizes
of event file.

usage: bench/tagset_dispatch.py [--vekhost PATH] [--counts A,B] [--events N]
                                 [--no-memory]

Instructions are counted by valgrind's callgrind for runs over A and over B
events; the difference over B - A is the cost of one event, start-up left
out.  Three figures per event:
  whole run     vekhost tagset, reading the event file included
  method 5036   the tagset's dispatch alone (callgrind --toggle-collect on
                it): the event table, do_event and what it calls
  baseline      bench/tagsets/tally_baseline.lua under vekhost run
Goals: the whole run at most 1.5 times the baseline, method 5036 at most
1.3 times.  Memory: the peak resident size over N/10 and over N events
(1,000,000 by default) should be about equal.

The event file is generated: rows of data cells, as the baseline builds
them.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TAGSETS = os.path.join(HERE, "tagsets")
METHOD = "vek::tagset_do_event*"
GOAL_WHOLE, GOAL_METHOD = 1.5, 1.3


def write_events(path, n):
    names = ["row", "data", "data", "data"]
    with open(path, "w") as f:
        for i in range(1, n + 1):
            k = i % 4
            state = "start" if i % 2 == 1 else "finish"
            value = f', "value": "cell {i}"' if k > 0 else ""
            f.write(f'{{"event": "{names[k]}", "vars": {{"state": "{state}", '
                    f'"row": {i}, "name": "t1"{value}}}}}\n')


def check(done, cmd):
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{done.stdout.decode()[-2000:]}"
                 f"{done.stderr.decode()[-2000:]}")


def instructions(cmd, collect=None):
    """Instructions of one run (of the function collect alone, if named)."""
    with tempfile.TemporaryDirectory() as d:
        grind = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={d}/out"]
        if collect:
            grind.append(f"--toggle-collect={collect}")
        done = subprocess.run(grind + cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(done, cmd)
        m = re.search(r"refs:\s+([\d,]+)", done.stderr.decode())
        return int(m.group(1).replace(",", ""))


def peak_kib(cmd):
    """Peak resident kibibytes of one run, measured in a child of its own."""
    code = ("import resource,subprocess,sys;"
            "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,check=True);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", code] + cmd, stdout=subprocess.PIPE, check=True)
    return int(out.stdout)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--counts", default="10000,30000",
                   help="the two event counts whose difference is counted")
    p.add_argument("--events", type=int, default=1000000, help="events of the memory runs")
    p.add_argument("--no-memory", action="store_true", help="count instructions only")
    a = p.parse_args()
    low, high = (int(c) for c in a.counts.split(","))
    if not 0 < low < high:
        sys.exit("--counts wants two counts, the smaller first")
    tagset = os.path.join(TAGSETS, "tally.lua")

    with tempfile.TemporaryDirectory() as d:
        out = os.path.join(d, "out")

        def events(n):
            path = os.path.join(d, f"{n}.jsonl")
            if not os.path.exists(path):
                write_events(path, n)
            return path

        def dispatch(n):
            return [a.vekhost, "tagset", tagset, events(n), "--out", out]

        def baseline(n):
            return [a.vekhost, "run", "--scripts", TAGSETS, "tally_baseline", f"events={n}"]

        def per_event(cmd, collect=None):
            return (instructions(cmd(high), collect) - instructions(cmd(low), collect)) / (high - low)

        whole = per_event(dispatch)
        method = per_event(dispatch, METHOD)
        base = per_event(baseline)
        print(f"instructions per event (callgrind, {high} - {low} events)")
        print(f"  baseline (run)      {base:8.0f}")
        print(f"  vekhost tagset      {whole:8.0f}   ratio {whole / base:5.2f}   (goal {GOAL_WHOLE})")
        print(f"  method 5036 alone   {method:8.0f}   ratio {method / base:5.2f}   (goal {GOAL_METHOD})")

        if not a.no_memory:
            small, big = a.events // 10, a.events
            peak_small = peak_kib(dispatch(small))
            peak_big = peak_kib(dispatch(big))
            print(f"peak memory           {peak_small / 1024:8.1f} MiB at {small} events, "
                  f"{peak_big / 1024:.1f} MiB at {big} events (flat: about equal)")


if __name__ == "__main__":
    main()
