#!/usr/bin/env python3
"""Times vekf format calls under `vekhost run`: bench/vekf/calls.lua makes
N rounds of three calls (the formats COMMA12.2 and DATE9. and the informat
YYMMDD10.), bench/vekf/loop.lua runs the same loop without the calls.  The
difference of their times over the 3 N calls is the time of one call.

usage: bench/vekf_bench.py [--vekhost PATH] [--runs N] [--rounds N]

The best of --runs runs of each script counts (process start included in
both, so it cancels out).  Goal: one call under 1 microsecond.
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CALLS_PER_ROUND = 3
GOAL_NS = 1000.0


def best_time(cmd, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(cmd)}\n{done.stdout.decode()}{done.stderr.decode()}")
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--rounds", type=int, default=1000000)
    a = p.parse_args()
    if a.runs < 1 or a.rounds < 1:
        sys.exit("--runs and --rounds must be at least 1")
    times = {}
    for script in ("calls", "loop"):
        cmd = [a.vekhost, "run", os.path.join(HERE, "vekf", script + ".lua"), f"n={a.rounds}"]
        times[script] = best_time(cmd, a.runs)
    calls = CALLS_PER_ROUND * a.rounds
    ns = (times["calls"] - times["loop"]) / calls * 1e9
    print(f"{a.rounds} rounds of {CALLS_PER_ROUND} calls, best of {a.runs} runs")
    print(f"with the calls {times['calls']:.3f} s, without {times['loop']:.3f} s")
    print(f"one format call {ns:.0f} ns, {1e9 / ns if ns > 0 else float('inf'):,.0f} calls a second "
          f"(goal under {GOAL_NS:.0f} ns: {'met' if ns < GOAL_NS else 'NOT met'})")


if __name__ == "__main__":
    main()
