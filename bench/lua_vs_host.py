#!/usr/bin/env python3
"""Times pure-Lua workloads under `vekhost run` and Debian's lua5.1 side by
side and prints the ratio per workload (vekhost time / lua5.1 time).

usage: bench/lua_vs_host.py [--vekhost PATH] [--lua PATH] [--runs N]
                             [--instructions] [WORKLOAD...]

Each workload is a script in bench/lua/; the best of N runs counts.  With
--instructions the measure is the number of instructions executed, counted
by valgrind's callgrind: slower, but the same on a busy machine as on an
idle one.
"""
import re
import tempfile
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORKLOADS = ["numeric", "tables", "strings", "format", "calls", "empty"]
GOALS = {"numeric": 1.05, "tables": 1.05, "calls": 1.05, "strings": 1.05,
         "format": 1.2, "empty": 3.0}


def best_time(cmd, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(cmd)}\n{done.stdout.decode()}{done.stderr.decode()}")
        best = elapsed if best is None else min(best, elapsed)
    return best, done.stdout.decode().strip()


def instructions(cmd):
    with tempfile.TemporaryDirectory() as d:
        done = subprocess.run(["valgrind", "--tool=callgrind",
                               f"--callgrind-out-file={d}/out"] + cmd,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(cmd)}\n{done.stderr.decode()}")
        m = re.search(r"refs:\s+([\d,]+)", done.stderr.decode())
        return int(m.group(1).replace(",", "")), done.stdout.decode().strip()


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--lua", default="lua5.1")
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--instructions", action="store_true")
    p.add_argument("workloads", nargs="*", default=WORKLOADS)
    a = p.parse_args()
    unit = "Ginstr" if a.instructions else "s"
    print(f"{'workload':10} {'lua5.1 ' + unit:>12} {'vekhost ' + unit:>12} {'ratio':>7} {'goal':>6}  same output")
    for w in a.workloads:
        script = os.path.join(HERE, "lua", w + ".lua")
        if a.instructions:
            n_lua, out_lua = instructions([a.lua, script])
            n_host, out_host = instructions([a.vekhost, "run", script])
            t_lua, t_host = n_lua / 1e9, n_host / 1e9
        else:
            t_lua, out_lua = best_time([a.lua, script], a.runs)
            t_host, out_host = best_time([a.vekhost, "run", script], a.runs)
        ratio = t_host / t_lua if t_lua > 0 else float("inf")
        print(f"{w:10} {t_lua:12.3f} {t_host:12.3f} {ratio:7.2f} {GOALS.get(w, 0):6.2f}  "
              f"{'yes' if out_lua == out_host else 'NO'}")


if __name__ == "__main__":
    main()
