#!/usr/bin/env python3
"""HTTP download throughput and memory: `vekhost run bench/http/count.lua
url=U` (a vekhttp get whose response function counts the bytes) against
`curl -s -o /dev/null U`, the same body from the test server
(tests/http/server.py) on loopback.

usage: bench/http_bench.py [--vekhost PATH] [--mib N] [--runs N]

Each round runs the two programs one after the other on a body of --mib
MiB (1024 by default); the best of --runs rounds counts.  The server sends
the same bytes to both, so its own speed bounds both alike.  Peak memory
(the run's maximum resident size) is measured at 64 MiB and at --mib.
Goals: at least 0.8 times curl's throughput; peak memory at --mib within
16 MiB of that at 64 MiB.
"""
import argparse
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GOAL = 0.8
MEMORY_GOAL_MIB = 16


def start_server(requests):
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests", "http", "server.py"),
                               "--max-requests", str(requests), "--lifetime", "3600"],
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline().split()
    if len(line) != 2 or line[0] != "port":
        server.kill()
        sys.exit("the test server did not start")
    return server, int(line[1])


def run(cmd):
    """Seconds and output of one run."""
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out, err = proc.stdout, proc.stderr
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{out.decode()}{err.decode()}")
    return elapsed, out.decode()


def peak_mib(cmd):
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return usage.ru_maxrss / 1024.0


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vekhost", default=os.path.join(ROOT, "build", "bin", "vekhost"))
    p.add_argument("--mib", type=int, default=1024)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    if a.runs < 1 or a.mib < 64:
        sys.exit("--runs must be at least 1 and --mib at least 64")
    script = os.path.join(HERE, "http", "count.lua")
    size = a.mib * 1048576
    server, port = start_server(2 * a.runs + 4)
    try:
        url = f"http://127.0.0.1:{port}/bytes/{size}"
        ours = [a.vekhost, "run", script, "url=" + url]
        theirs = ["curl", "-s", "-o", "/dev/null", url]
        best = {}
        for _ in range(a.runs):
            for name, cmd in (("vekhost", ours), ("curl", theirs)):
                elapsed, out = run(cmd)
                if name == "vekhost" and out.split() != ["200", str(size)]:
                    sys.exit(f"count.lua printed {out.strip()!r}, the body has {size} bytes")
                best[name] = min(best.get(name, elapsed), elapsed)
        mbs = {n: size / t / 1e6 for n, t in best.items()}
        ratio = mbs["vekhost"] / mbs["curl"]
        print(f"{a.mib} MiB over loopback, best of {a.runs}")
        for n in ("vekhost", "curl"):
            print(f"  {n:8} {best[n]:7.3f} s {mbs[n]:8.1f} MB/s")
        verdict = "meets" if ratio >= GOAL else "misses"
        print(f"  vekhost / curl = {ratio:.2f} ({verdict} the goal {GOAL})")
        small = peak_mib([a.vekhost, "run", script, f"url=http://127.0.0.1:{port}/bytes/{64 * 1048576}"])
        large = peak_mib(ours)
        grew = large - small
        mverdict = "meets" if grew <= MEMORY_GOAL_MIB else "misses"
        print(f"  peak memory: {small:.1f} MiB at 64 MiB, {large:.1f} MiB at {a.mib} MiB "
              f"({mverdict} the goal of {MEMORY_GOAL_MIB} MiB more)")
        return 0 if ratio >= GOAL and grew <= MEMORY_GOAL_MIB else 1
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
