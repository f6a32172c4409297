#!/usr/bin/env python3
"""File services end to end under vekhost run, side by side with their
peers in the same rounds; the best round counts.

  copy: a 256 MiB file copied in 65,536-byte 'b' records (bench/files/
        copy_blocks.lua) against cat, and line by line (copy_lines.lua)
        against lua5.1's io.lines (lua_lines.lua); peak memory of each copy.
  listing: a folder of N entries listed by vekxx (listing.lua) against
        find -maxdepth 1 -printf '%f %s %y\\n'.
  rmdir: N files in N/100 folders removed by vekxx.rmdir (remove_tree.lua)
        against rm -rf.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GOALS = {
    "copy blocks (cat time / vekhost time)": (">=", 0.5),
    "copy lines (vekhost time / lua5.1 time)": ("<=", 1.5),
    "listing (vekhost time / find time)": ("<=", 3.0),
    "rmdir (vekhost time / rm -rf time)": ("<=", 4.0),
}


def timed(argv, stdout=subprocess.DEVNULL, cwd=None):
    """Seconds and peak resident KiB of one run (no shell)."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed: {err}")
    return elapsed, usage.ru_maxrss


def make_text(path, mib):
    line = b"".join(bytes([97 + (i % 26)]) for i in range(79)) + b"\n"
    block = line * (1 << 14)
    with open(path, "wb") as f:
        for _ in range((mib << 20) // len(block)):
            f.write(block)


def make_tree(root, entries):
    folders = max(1, entries // 100)
    for d in range(folders):
        sub = os.path.join(root, f"d{d:04d}")
        os.makedirs(sub)
        for e in range(entries // folders):
            with open(os.path.join(sub, f"f{e:03d}"), "wb") as f:
                f.write(b"x")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    ap.add_argument("--lua", default="lua5.1")
    ap.add_argument("--mib", type=int, default=256)
    ap.add_argument("--entries", type=int, default=100000)
    ap.add_argument("--rounds", type=int, default=3)
    a = ap.parse_args()
    vekhost = os.path.abspath(a.vekhost)
    work = tempfile.mkdtemp(prefix="vek-files-bench-")
    try:
        out = os.path.join(work, "out")
        os.makedirs(out)
        text = os.path.join(work, "in.txt")
        make_text(text, a.mib)
        listing = os.path.join(work, "listing")
        os.makedirs(listing)
        for e in range(a.entries):
            open(os.path.join(listing, f"e{e:06d}"), "wb").close()

        best = {}
        memory = {}

        def keep(name, value):
            best[name] = min(best.get(name, value), value)
            rounds.setdefault(name, []).append(value)

        rounds = {}

        def run(script, fileref, extra=()):
            return timed([vekhost, "run", "--out", out, "--fileref", fileref,
                          os.path.join(HERE, "files", script), *extra])

        for _ in range(a.rounds):
            for old in ("cat.bin", "lua.txt", "copy.bin", "copy.txt", "listing.txt"):   # not timed
                if os.path.exists(os.path.join(out, old)):
                    os.remove(os.path.join(out, old))
            with open(os.path.join(out, "cat.bin"), "wb") as o:
                keep("cat", timed(["cat", text], stdout=o)[0])
            t, m = run("copy_blocks.lua", "IN=" + text)
            keep("blocks", t)
            memory["blocks"] = m
            t, m = run("copy_lines.lua", "IN=" + text)
            keep("lines", t)
            memory["lines"] = m
            keep("lua", timed([a.lua, os.path.join(HERE, "files", "lua_lines.lua"), text,
                               os.path.join(out, "lua.txt")])[0])
            for copy in ("copy.bin", "copy.txt", "lua.txt"):
                if subprocess.call(["cmp", "-s", text, os.path.join(out, copy)]) != 0:
                    sys.exit(f"{copy} differs from the input")
            keep("find", timed(["find", listing, "-mindepth", "1", "-maxdepth", "1", "-printf", "%f %s %y\\n"])[0])
            keep("listing", run("listing.lua", "DIR=" + listing)[0])
            tree = os.path.join(out, "tree")
            make_tree(tree, a.entries)
            keep("rmdir", run("remove_tree.lua", "IN=" + text)[0])
            if os.path.exists(tree):
                sys.exit("the tree was not removed")
            make_tree(tree, a.entries)
            keep("rm", timed(["rm", "-rf", tree])[0])

        mib = a.mib * (1 << 20) / 1e6
        def ratio(top, bottom):
            """The best of the rounds' own ratios: each round times both
            side by side, so a busy moment weighs on both of them."""
            return min(t / b for t, b in zip(rounds[top], rounds[bottom]))

        ratios = {
            "copy blocks (cat time / vekhost time)": 1 / ratio("blocks", "cat"),
            "copy lines (vekhost time / lua5.1 time)": ratio("lines", "lua"),
            "listing (vekhost time / find time)": ratio("listing", "find"),
            "rmdir (vekhost time / rm -rf time)": ratio("rmdir", "rm"),
        }
        print(f"copy {a.mib} MiB: cat {mib / best['cat']:.0f} MB/s, blocks {mib / best['blocks']:.0f} MB/s, "
              f"lines {best['lines']:.2f} s, lua5.1 io.lines {best['lua']:.2f} s")
        print(f"peak memory: blocks {memory['blocks'] // 1024} MiB, lines {memory['lines'] // 1024} MiB")
        print(f"{a.entries} entries: listing {best['listing']:.3f} s, find {best['find']:.3f} s; "
              f"rmdir {best['rmdir']:.3f} s, rm -rf {best['rm']:.3f} s")
        failed = False
        for name, value in ratios.items():
            op, goal = GOALS[name]
            ok = value >= goal if op == ">=" else value <= goal
            failed |= not ok
            print(f"{name}: {value:.2f} (goal {op} {goal}) {'ok' if ok else 'MISSED'}")
        return 1 if failed else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
