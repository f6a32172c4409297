#!/usr/bin/env python3
"""XML parsing throughput and memory: `vekhost run bench/xml/count.lua
file=XMLDOC` (the document read through vekxx in 64 KiB pieces, each
handed to xmlparser with parse(piece, true), counting in elem_start)
against expat's own xmlwf on the same file, `xmlwf -r F` (reading in
pieces, as the script does) and `xmlwf F` (mapping the file).

usage: bench/xml_bench.py [--vekhost PATH] [--mib N] [--runs N] [--instructions]

Two documents of --mib MiB (100 by default): text-rich (1 KiB an element)
and dense (27 bytes an element), in the page cache.  Each round runs the three programs side by side; the best of
--runs rounds counts.  Peak memory (the run's maximum resident size) is
measured at --mib/10 and --mib.  Goals: 0.8 times xmlwf -r's throughput
text-rich, 0.45 dense; peak memory grows less than 8 MiB from the small
to the large document.  --instructions compares instructions counted by
valgrind's callgrind instead of times (on 2 MiB, less vekhost's start-up
counted on a document of one element), which a busy machine does not disturb.
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GOALS = {"text": 0.8, "dense": 0.45}
MEMORY_GOAL_MIB = 8


def unit(kind):
    return '<e a="1">xxxxxxxxxxxxx</e>\n' if kind == "dense" else "<e>" + "x" * 1016 + "</e>\n"


def write_document(path, kind, mib):
    u = unit(kind)
    piece = u * (65536 // len(u))
    pieces = math.floor(mib * 1048576 / len(piece))
    with open(path, "w") as f:
        f.write("<doc>\n")
        for _ in range(pieces):
            f.write(piece)
        f.write("</doc>\n")
    return pieces * (65536 // len(u))


def timed(cmd):
    """Seconds and peak resident MiB of one run; its output."""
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


def instructions(cmd):
    with tempfile.NamedTemporaryFile(prefix="xml_bench_cg") as out:
        done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out.name] + cmd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        if done.returncode != 0:
            sys.exit(f"failed: {' '.join(cmd)}\n{done.stderr.decode()}")
        for line in open(out.name):
            if line.startswith("summary:") or line.startswith("totals:"):
                return int(line.split()[1])
    sys.exit("callgrind gave no total")


def count_command(vekhost, script, path):
    return [vekhost, "run", "--fileref", "XMLDOC=" + path, script, "file=XMLDOC"]


def count_instructions(vekhost, script, tmp):
    ok = True
    empty = os.path.join(tmp, "empty.xml")
    with open(empty, "w") as f:
        f.write("<doc/>\n")
    start_up = instructions(count_command(vekhost, script, empty))
    for kind in ("text", "dense"):
        path = os.path.join(tmp, kind + ".xml")
        write_document(path, kind, 2)
        ours = instructions(count_command(vekhost, script, path)) - start_up
        theirs = instructions(["xmlwf", "-r", path])
        ratio = theirs / ours
        verdict = "meets" if ratio >= GOALS[kind] else "misses"
        print(f"{kind}: 2 MiB, vekhost {ours:,} instructions, xmlwf -r {theirs:,}: "
              f"{ratio:.2f} ({verdict} the goal {GOALS[kind]})")
        ok = ok and ratio >= GOALS[kind]
    return 0 if ok else 1


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--mib", type=float, default=100)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--instructions", action="store_true")
    a = p.parse_args()
    if a.runs < 1 or a.mib <= 0:
        sys.exit("--runs must be at least 1 and --mib above 0")
    script = os.path.join(HERE, "xml", "count.lua")
    ok = True
    with tempfile.TemporaryDirectory(prefix="xml_bench") as tmp:
        if a.instructions:
            return count_instructions(a.vekhost, script, tmp)
        for kind in ("text", "dense"):
            path = os.path.join(tmp, kind + ".xml")
            elements = write_document(path, kind, a.mib) + 1
            size = os.path.getsize(path)
            cmds = {
                "vekhost": count_command(a.vekhost, script, path),
                "xmlwf -r": ["xmlwf", "-r", path],
                "xmlwf": ["xmlwf", path],
            }
            best = {}
            for _ in range(a.runs):
                for name, cmd in cmds.items():
                    elapsed, out = timed(cmd)
                    if name == "vekhost" and out.strip() != str(elements):
                        sys.exit(f"count.lua counted {out.strip()}, the document has {elements}")
                    best[name] = min(best.get(name, elapsed), elapsed)
            mbs = {n: size / t / 1e6 for n, t in best.items()}
            ratio = mbs["vekhost"] / mbs["xmlwf -r"]
            print(f"{kind}: {size / 1048576:.0f} MiB, {elements} elements, best of {a.runs}")
            for n in cmds:
                print(f"  {n:9} {best[n]:7.3f} s {mbs[n]:8.1f} MB/s")
            verdict = "meets" if ratio >= GOALS[kind] else "misses"
            print(f"  vekhost / xmlwf -r = {ratio:.2f} ({verdict} the goal {GOALS[kind]})")
            ok = ok and ratio >= GOALS[kind]
            small_path = os.path.join(tmp, kind + "-small.xml")
            write_document(small_path, kind, a.mib / 10)
            small = peak_mib(count_command(a.vekhost, script, small_path))
            large = peak_mib(cmds["vekhost"])
            os.remove(small_path)
            grow = large - small
            print(f"  peak memory {small:.1f} MiB at {a.mib / 10:g} MiB, {large:.1f} MiB at {a.mib:g} MiB"
                  f" (+{grow:.1f}; goal under {MEMORY_GOAL_MIB})")
            ok = ok and grow < MEMORY_GOAL_MIB
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
