#!/usr/bin/env python3
"""Bar graphs end to end, side by side in the same rounds; the best round
counts.

  vekhost graph: COUNT bar graphs of the report (640 x 480 PNG, html
        destination) in one run of `vekhost graph`, each drawn by the print
        service that vekplot starts through the launch extension;
  TarnPrint.exe: the print service started COUNT times on its own;
  peer: bench/graph/peer_bar.c, the same chart drawn with cairo and
        cairo_surface_write_to_png, started COUNT times.

Images a second of each; the goal is vekhost graph at 0.8 times the peer's
rate or better.  Without `vekhost graph` in the build the first line is
left out.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GOAL = 0.8


def run(argv, cwd=None):
    p = subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=cwd)
    if p.returncode != 0:
        sys.exit("%s failed (%d): %s" % (argv[0], p.returncode, p.stderr.decode(errors="replace")))


def timed(fn):
    start = time.perf_counter()
    fn()
    return time.perf_counter() - start


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--count", type=int, default=100)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--report", default=None)
    a = ap.parse_args()

    report = a.report
    if report is None:
        report = os.path.join(ROOT, "examples", "graphs", "sales.json")
        if not os.path.exists(report):
            report = os.path.join(ROOT, "examples", "printservice", "quarterly.json")
    with open(report) as f:
        r = json.load(f)
    series = r["series"][0]
    peer_args = [r.get("title", ""), series["name"]] + [
        "%s=%r" % (c, v) for c, v in zip(r["categories"], series["values"])]

    vekhost = os.path.join(a.build, "bin", "vekhost")
    service = os.path.join(a.build, "printservice")
    tarnprint = os.path.join(service, "TarnPrint.exe")
    peer = os.path.join(a.build, "bin", "peer_bar")
    has_graph = subprocess.run([vekhost, "graph", "--help"], capture_output=True).returncode == 0

    work = tempfile.mkdtemp(prefix="graph-bench-")
    best = {}
    try:
        for _ in range(a.rounds):
            out = os.path.join(work, "out")
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            rows = []
            if has_graph:
                rows.append(("vekhost graph", lambda: run(
                    [vekhost, "graph", "--out", out, "--print-service", service, report] + ["bar"] * a.count)))
            rows.append(("TarnPrint.exe", lambda: [run(
                [tarnprint, "-report", report, "-ve", "bar", "-outfile", os.path.join(out, "t%d" % i),
                 "-outtype", "image"]) for i in range(a.count)]))
            rows.append(("peer", lambda: [run(
                [peer, os.path.join(out, "p%d.png" % i), "640", "480"] + peer_args) for i in range(a.count)]))
            for name, fn in rows:
                t = timed(fn)
                best[name] = min(best.get(name, t), t)
    finally:
        shutil.rmtree(work)

    print("%d bar graphs of %s, best of %d rounds" % (a.count, os.path.relpath(report, ROOT), a.rounds))
    rate = {name: a.count / t for name, t in best.items()}
    for name, t in best.items():
        print("  %-14s %7.3f s  %6.1f images/s  %.2fx the peer" % (name, t, rate[name], rate[name] / rate["peer"]))
    if has_graph:
        ratio = rate["vekhost graph"] / rate["peer"]
        print("goal: vekhost graph >= %.1fx the peer's images a second: %s (%.2fx)" %
              (GOAL, "met" if ratio >= GOAL else "NOT met", ratio))
    else:
        print("vekhost graph is not in this build: only the print service and the peer were run")


if __name__ == "__main__":
    main()
