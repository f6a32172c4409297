#!/usr/bin/env python3
"""What one xob method call costs, and whether objects made per event stay
bounded in memory.

usage: bench/xob_calls.py [--vekhost PATH] [--calls N] [--events N]

1. System calls: `strace -c -f` over `vekhost run bench/xob_writes.lua`
   with N calls of stream:write("x") and with one; every system call
   whose count differs is listed (goal: only the stream's own `write`s,
   which its buffer makes one per 4 KiB).  Skipped when strace is missing.
2. Instructions: callgrind counts of the same script at N/10 and at N/5
   calls; their difference over the N/10 extra calls is the cost of one
   call, start-up and the loop's set-up dropping out.  Skipped when
   valgrind is missing.
3. Memory: the peak resident size of `vekhost tagset bench/xob_new_inst.lua`,
   which makes one object per event, over N/10 and over N events (goal:
   about equal).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

from lua_vs_host import instructions
from tagset_dispatch import peak_of, write_events

HERE = os.path.dirname(os.path.abspath(__file__))
WRITES = os.path.join(HERE, "xob_writes.lua")
TAGSET = os.path.join(HERE, "xob_new_inst.lua")


def system_calls(cmd):
    """Calls per system call name, of the program and its threads."""
    with tempfile.TemporaryDirectory() as d:
        report = os.path.join(d, "strace")
        done = subprocess.run(["strace", "-c", "-f", "-o", report] + cmd,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(cmd)}\n{done.stdout.decode()}{done.stderr.decode()}")
        counts = {}
        with open(report) as f:
            for line in f:
                fields = line.split()
                # seconds usecs/call calls [errors] name
                if len(fields) >= 5 and re.fullmatch(r"[\d.]+", fields[0]) and fields[-1] != "total":
                    counts[fields[-1]] = int(fields[3])
        return counts


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--calls", type=int, default=100000)
    p.add_argument("--events", type=int, default=1000000)
    a = p.parse_args()
    if a.calls < 10 or a.events < 10:
        sys.exit("--calls and --events must be at least 10")
    with tempfile.TemporaryDirectory() as d:
        runs = iter(range(1000))

        def writes(n):
            """The command of one run, writing into a folder of its own."""
            out = os.path.join(d, f"writes-{next(runs)}")
            return [a.vekhost, "run", "--out", out, WRITES, f"n={n}"]

        if shutil.which("strace"):
            with_calls, without = system_calls(writes(a.calls)), system_calls(writes(1))
            print(f"system calls of {a.calls} stream:write calls (strace -c -f, against one call):")
            for name in sorted(set(with_calls) | set(without)):
                extra = with_calls.get(name, 0) - without.get(name, 0)
                if extra != 0:
                    print(f"  {name:20} {extra:+d}")
        else:
            print("system calls: strace is not installed, skipped")

        if shutil.which("valgrind"):
            low, high = a.calls // 10, a.calls // 5
            fewer, more = instructions(writes(low))[0], instructions(writes(high))[0]
            print(f"instructions per stream:write call (callgrind, {high} against {low} calls): "
                  f"{(more - fewer) / (high - low):.0f}")
        else:
            print("instructions: valgrind is not installed, skipped")

        big, small = os.path.join(d, "big.jsonl"), os.path.join(d, "small.jsonl")
        write_events(big, a.events)
        write_events(small, a.events // 10)
        out = os.path.join(d, "out")
        peak_small = peak_of([a.vekhost, "tagset", TAGSET, small, "--out", out])
        peak_big = peak_of([a.vekhost, "tagset", TAGSET, big, "--out", out])
        print(f"peak memory of one new_inst per event: {peak_small / 1024:.1f} MiB at "
              f"{a.events // 10} events, {peak_big / 1024:.1f} MiB at {a.events} events "
              f"(flat: about equal)")


if __name__ == "__main__":
    main()
