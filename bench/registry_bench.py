#!/usr/bin/env python3
"""Setting and listing registry values through vekxaa against the sqlite3
CLI doing the same work on a file of its own.

usage: bench/registry_bench.py [--vekhost PATH] [--count N] [--runs N]

1. Time: `vekhost run --registry DIR bench/registry_values.lua count=N`
   (N values set in one key, one call each, then listed back) against
   `sqlite3 FILE` reading N autocommit INSERT statements and one SELECT
   with journal_mode WAL and synchronous NORMAL; each on a fresh folder,
   the best of --runs, side by side (goal: at most 2 times the CLI).
2. Memory: the peak resident size of the vekhost run at N/10 and at N
   values (goal: about equal).
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

from tagset_dispatch import peak_kib

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "registry_values.lua")


def vekhost_cmd(vekhost, folder, count):
    return [vekhost, "run", "--registry", folder, SCRIPT, f"count={count}"]


def sql_script(count):
    lines = ["PRAGMA journal_mode=WAL;", "PRAGMA synchronous=NORMAL;",
             "CREATE TABLE v(key INTEGER, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name));"]
    lines += [f"INSERT INTO v VALUES (1, 'value{i}', 2, {i});" for i in range(1, count + 1)]
    lines.append("SELECT count(*) FROM v WHERE key = 1;")
    return "\n".join(lines) + "\n"


def timed(cmd, stdin=None):
    start = time.perf_counter()
    subprocess.run(cmd, input=stdin, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    p.add_argument("--count", type=int, default=100000)
    p.add_argument("--runs", type=int, default=3)
    a = p.parse_args()
    if a.count < 10:
        sys.exit("--count must be at least 10")
    sql = sql_script(a.count).encode()
    host, cli = [], []
    for _ in range(a.runs):
        with tempfile.TemporaryDirectory() as d:
            host.append(timed(vekhost_cmd(a.vekhost, os.path.join(d, "reg"), a.count)))
        with tempfile.TemporaryDirectory() as d:
            cli.append(timed(["sqlite3", os.path.join(d, "cli.db")], stdin=sql))
    h, c = min(host), min(cli)
    print(f"{a.count} values: vekhost {h:.2f} s, sqlite3 CLI {c:.2f} s, ratio {h / c:.2f} (goal at most 2)")
    peaks = []
    for n in (a.count // 10, a.count):
        with tempfile.TemporaryDirectory() as d:
            peaks.append(peak_kib(vekhost_cmd(a.vekhost, os.path.join(d, "reg"), n)))
    print(f"peak memory at {a.count // 10} / {a.count} values: "
          f"{peaks[0] / 1024:.1f} / {peaks[1] / 1024:.1f} MiB")


if __name__ == "__main__":
    main()
