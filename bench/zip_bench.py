#!/usr/bin/env python3
"""Zip archives end to end under vekhost run, side by side with zip and
unzip in the same rounds; the best round's ratio counts.

  add:      a file of generated text (256 MiB) added with vekzip's add
            against zip -6 -q;
  read:     the zip-made archive read with read(1048576), by the sequential
            and the direct reader, against unzip -p > /dev/null;
  extract:  the entry extracted with extract_entry (sequential reader)
            against unzip -o -q -d;
  memory:   the peak memory of reading a 1 GiB entry of zeros
            (head -c 1G /dev/zero | zip -q bomb.zip -) against a 1 MiB one.

Throughput ratios are the tool's time over vekhost's (1.0: as fast).
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GOALS = {
    "add (zip -6 time / vekzip time)": (">=", 0.8),
    "read sequential (unzip -p time / vekunzip time)": (">=", 0.8),
    "read direct (unzip -p time / vekunzip time)": (">=", 0.8),
    "extract (unzip -o time / vekunzip time)": (">=", 0.8),
    "memory (1 GiB entry minus 1 MiB entry, MiB)": ("<=", 16),
}

SCRIPTS = {
    "add.lua": """
local w = assert(vekzip.open('v.zip'))
assert(w:add('in.txt', 'in.txt'))
assert(w:close())
""",
    "read.lua": """
local name, how = 'ARCHIVE', 'HOW'
local z = assert(vekunzip[how](name))
local n = 0
local function drain()
  while true do
    local d, m = z:read(1048576)
    if not d then assert(not m, m) break end
    n = n + #d
  end
end
if how == 'open' then
  for e in z:entries() do drain() end
else
  for e in z:readdir() do assert(e:open()) drain() end
end
z:close()
print(n)
""",
    "extract.lua": """
local z = assert(vekunzip.open('z.zip'))
for e in z:entries() do assert(z:extract_entry(e, 'x', true)) end
z:close()
""",
}


def timed(argv, stdout=subprocess.DEVNULL, cwd=None, stdin=None):
    """Seconds and peak resident KiB of one run (no shell)."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, stdout=stdout, stderr=subprocess.PIPE, cwd=cwd, stdin=stdin)
    _, status, usage = os.wait4(p.pid, 0)
    elapsed = time.perf_counter() - start
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{argv[0]} failed: {err}")
    return elapsed, usage.ru_maxrss


def make_text(path, mib):
    """Lines of words drawn at random from a small vocabulary."""
    rng = random.Random(7)
    words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
             for _ in range(2000)]
    lines = []
    size = 0
    while size < 4 << 20:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(5, 14))) + "\n"
        lines.append(line)
        size += len(line)
    block = "".join(lines).encode()
    with open(path, "wb") as f:
        written = 0
        while written < mib << 20:
            piece = block[: (mib << 20) - written]
            f.write(piece)
            written += len(piece)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--vekhost", default=os.path.join(HERE, "..", "build", "bin", "vekhost"))
    ap.add_argument("--mib", type=int, default=256)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--no-memory", action="store_true", help="leave out the 1 GiB entry")
    a = ap.parse_args()
    vekhost = os.path.abspath(a.vekhost)
    work = tempfile.mkdtemp(prefix="vek-zip-bench-")
    try:
        out = os.path.join(work, "out")
        os.makedirs(os.path.join(out, "x"))
        os.makedirs(os.path.join(out, "y"))
        text = os.path.join(out, "in.txt")
        make_text(text, a.mib)
        scripts = {}
        for name, body in SCRIPTS.items():
            scripts[name] = os.path.join(work, name)
            with open(scripts[name], "w") as f:
                f.write(body)

        def read_script(archive, how):
            path = os.path.join(work, f"read_{how}_{archive.replace('.', '_')}.lua")
            with open(path, "w") as f:
                f.write(SCRIPTS["read.lua"].replace("ARCHIVE", archive).replace("HOW", how))
            return path

        def run(script):
            return timed([vekhost, "run", "--out", out, script], cwd=out)

        rounds = {}

        def keep(name, value):
            rounds.setdefault(name, []).append(value)

        for _ in range(a.rounds):
            for old in ("v.zip", "z.zip"):
                if os.path.exists(os.path.join(out, old)):
                    os.remove(os.path.join(out, old))
            keep("zip", timed(["zip", "-6", "-q", "z.zip", "in.txt"], cwd=out)[0])
            keep("add", run(scripts["add.lua"])[0])
            if subprocess.call(["unzip", "-tq", os.path.join(out, "v.zip")], stdout=subprocess.DEVNULL) != 0:
                sys.exit("unzip -t refuses vekzip's archive")
            keep("unzip -p", timed(["unzip", "-p", "z.zip"], cwd=out)[0])
            keep("read open", run(read_script("z.zip", "open"))[0])
            keep("read opendir", run(read_script("z.zip", "opendir"))[0])
            keep("unzip -o", timed(["unzip", "-o", "-q", "-d", "y", "z.zip"], cwd=out)[0])
            keep("extract", run(scripts["extract.lua"])[0])
            if subprocess.call(["cmp", "-s", text, os.path.join(out, "x", "in.txt")]) != 0:
                sys.exit("the extracted file differs from the input")

        def ratio(tool, ours):
            """The best of the rounds' own ratios: each round times both side
            by side, so a busy moment weighs on both."""
            return max(t / v for t, v in zip(rounds[tool], rounds[ours]))

        ratios = {
            "add (zip -6 time / vekzip time)": ratio("zip", "add"),
            "read sequential (unzip -p time / vekunzip time)": ratio("unzip -p", "read open"),
            "read direct (unzip -p time / vekunzip time)": ratio("unzip -p", "read opendir"),
            "extract (unzip -o time / vekunzip time)": ratio("unzip -o", "extract"),
        }
        mb = (a.mib << 20) / 1e6
        best = {k: min(v) for k, v in rounds.items()}
        print(f"{a.mib} MiB of text: zip -6 {mb / best['zip']:.0f} MB/s, vekzip add {mb / best['add']:.0f} MB/s; "
              f"unzip -p {mb / best['unzip -p']:.0f} MB/s, read {mb / best['read open']:.0f} MB/s (sequential), "
              f"{mb / best['read opendir']:.0f} MB/s (direct); unzip -o {mb / best['unzip -o']:.0f} MB/s, "
              f"extract_entry {mb / best['extract']:.0f} MB/s")
        if not a.no_memory:
            with open(os.path.join(out, "small.bin"), "wb") as f:
                f.write(b"\0" * (1 << 20))
            subprocess.check_call(["zip", "-q", "small.zip", "small.bin"], cwd=out)
            zeros = subprocess.Popen(["head", "-c", "1G", "/dev/zero"], stdout=subprocess.PIPE)
            subprocess.check_call(["zip", "-q", "bomb.zip", "-"], cwd=out, stdin=zeros.stdout)
            zeros.stdout.close()
            zeros.wait()
            peaks = {}
            for archive in ("small.zip", "bomb.zip"):
                peaks[archive] = run(read_script(archive, "open"))[1]
            ratios["memory (1 GiB entry minus 1 MiB entry, MiB)"] = (peaks["bomb.zip"] - peaks["small.zip"]) / 1024
            print(f"peak memory reading: 1 MiB entry {peaks['small.zip'] / 1024:.1f} MiB, "
                  f"1 GiB entry {peaks['bomb.zip'] / 1024:.1f} MiB")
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
