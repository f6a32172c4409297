#!/usr/bin/env python3
"""Events a second of `vekhost layout render` replaying an entry of N
recorded data events into a page, against `vekhost tagset
examples/tagsets/html.lua` over the same event file, and the render's peak
memory at N/10 and N events.

usage: bench/layout_render.py [--vekhost PATH] [--events N] [--runs R]

The event file is generated: one entry, Sales.Tbl, holding a table of N
data events in rows of four.  The layout is the sales page of
examples/layouts/sales.layout with one SELECT of that entry.  Both
programs are timed side by side, R rounds each, and the best round of each
counts (wall time, start-up included).  Goals: the render at least the
tagset's events a second at N = 1,000,000; its peak memory at N within 1.1
times that at N/10.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GOAL_SPEED, GOAL_MEMORY = 1.0, 1.1

LAYOUT = """LABEL='Sales page';
PAGEHEADERREGION; ENTRYTITLE 'Sales'; DATE; ENDPAGEHEADERREGION;
REGION / WIDTH=100 PCT;
  ENTRY 'The sales table';
  SELECT Sales.Tbl;
ENDREGION;
PAGEFOOTERREGION; PAGENO; ENDPAGEFOOTERREGION;
"""


def write_events(path, n):
    with open(path, "w") as f:
        f.write('{"event": "output", "vars": {"state": "start", "path": "Sales.Tbl"}}\n')
        f.write('{"event": "table", "vars": {"state": "start", "name": "sales"}}\n')
        for i in range(n):
            if i % 4 == 0:
                f.write('{"event": "row", "vars": {"state": "start"}}\n')
            f.write(f'{{"event": "data", "vars": {{"value": "cell {i}"}}}}\n')
            if i % 4 == 3:
                f.write('{"event": "row", "vars": {"state": "end"}}\n')
        f.write('{"event": "table", "vars": {"state": "end"}}\n')
        f.write('{"event": "output", "vars": {"state": "end"}}\n')


def run(cmd):
    done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if done.returncode != 0:
        sys.exit(f"failed: {' '.join(cmd)}\n{done.stdout.decode()[-2000:]}{done.stderr.decode()[-2000:]}")


def seconds(cmd):
    start = time.perf_counter()
    run(cmd)
    return time.perf_counter() - start


def peak_kib(cmd):
    """Peak resident kibibytes of one run, measured in a child of its own."""
    code = ("import resource,subprocess,sys;"
            "subprocess.run(sys.argv[1:],stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL,check=True);"
            "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    out = subprocess.run([sys.executable, "-c", code] + cmd, stdout=subprocess.PIPE, check=True)
    return int(out.stdout)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(ROOT, "build", "bin", "vekhost"))
    p.add_argument("--events", type=int, default=1000000, help="data events of the entry")
    p.add_argument("--runs", type=int, default=3, help="rounds of the timing")
    a = p.parse_args()
    n = a.events
    tagset = os.path.join(ROOT, "examples", "tagsets", "html.lua")
    with tempfile.TemporaryDirectory() as d:
        store = os.path.join(d, "store")
        os.makedirs(store)
        source = os.path.join(d, "bench.layout")
        with open(source, "w") as f:
            f.write(LAYOUT)
        run([a.vekhost, "layout", "compile", source, "--store", store])

        def events(count):
            path = os.path.join(d, f"{count}.jsonl")
            if not os.path.exists(path):
                write_events(path, count)
            return path

        def render(count):
            return [a.vekhost, "layout", "render", "bench", events(count), "--store", store,
                    "--out", os.path.join(d, "render"), "--today", "2026-12-30"]

        def tagset_run(count):
            return [a.vekhost, "tagset", tagset, events(count), "--out", os.path.join(d, "tagset")]

        lines = sum(1 for _ in open(events(n)))
        best_render = best_tagset = float("inf")
        for _ in range(a.runs):
            best_render = min(best_render, seconds(render(n)))
            best_tagset = min(best_tagset, seconds(tagset_run(n)))
        render_rate, tagset_rate = lines / best_render, lines / best_tagset
        print(f"{lines} event lines ({n} data events), best of {a.runs} rounds")
        print(f"  vekhost tagset html.lua   {best_tagset:8.2f} s   {tagset_rate:12,.0f} events/s")
        print(f"  vekhost layout render     {best_render:8.2f} s   {render_rate:12,.0f} events/s"
              f"   ratio {render_rate / tagset_rate:5.2f}   (goal at least {GOAL_SPEED})")
        small = max(n // 10, 1)
        peak_small, peak_big = peak_kib(render(small)), peak_kib(render(n))
        print(f"peak memory of the render  {peak_small / 1024:8.1f} MiB at {small} events, "
              f"{peak_big / 1024:.1f} MiB at {n}   ratio {peak_big / peak_small:5.2f}   "
              f"(goal at most {GOAL_MEMORY})")


if __name__ == "__main__":
    main()
