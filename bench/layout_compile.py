#!/usr/bin/env python3
"""vekhost layout compile against a bison/flex recognizer of the same grammar.

Generates layouts of N lines (regions, titles, entries, selections, images,
dates; no keyword used as a name, no WHERE, no style overrides), builds the
recognizer that tools/layout_tables.py writes from layout/grammar.txt
(markers as empty rules) with bison, flex and cc, checks that it accepts
every generated layout, and counts instructions with valgrind's callgrind:

  compile: vekhost layout compile (compiling and storing) over N lines
           against the recognizer over the same file;
  scaling: instructions and peak heap (valgrind's massif, the most the
           program's allocations held at once) per line at SMALL and LARGE
           lines, each less a run over one block, so that start-up drops
           out; the peak resident memory of a run without valgrind is shown
           beside it (it also holds what the allocator keeps of freed
           buffers, which varies with the sizes a run happens to grow
           through).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
GOALS = {
    "compile (vekhost instructions / recognizer instructions)": ("<=", 5.0),
    "instructions per line (LARGE / SMALL)": ("<=", 1.15),
    "peak heap per line (LARGE / SMALL)": ("<=", 1.15),
}

BLOCK = [
    "REGION / COLUMNS=2 WIDTH=50 PCT;",
    "ENTRYTITLE 'Quarterly sales for ' area;",
    "ENTRY 'Prepared by ' author;",
    "SELECT Sales.Summary#1 Returns.Table2;",
    "IMAGE 'logo.png' / WIDTH=2 IN HEIGHT=1 IN;",
    "DATE;",
    "ENTRYFOOTNOTE 'Figures in thousands';",
    "ENDREGION;",
]


def generate(path, lines):
    with open(path, "w") as f:
        for i in range(lines):
            f.write(BLOCK[i % len(BLOCK)] + "\n")


def build_recognizer(work):
    for tool in ("bison", "flex", "cc"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} not found; run tools/setup.sh")
    out = os.path.join(work, "recognizer")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "layout_tables.py"),
                    "--recognizer", out], check=True)
    subprocess.run(["bison", "-Wno-conflicts-sr", "-d", "layout.y"], cwd=out, check=True)
    subprocess.run(["flex", "layout.l"], cwd=out, check=True)
    subprocess.run(["cc", "-O2", "-o", "layout_recognizer", "layout.tab.c", "lex.yy.c"],
                   cwd=out, check=True)
    return os.path.join(out, "layout_recognizer")


def run(argv, stdin_path=None):
    """Peak resident KiB of one run (no shell); exits when it fails."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    p = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(p.pid, 0)
    err = p.stderr.read().decode(errors="replace")
    p.stderr.close()
    if stdin_path:
        stdin.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{' '.join(argv)} failed: {err}")
    return usage.ru_maxrss


def instructions(argv, work, stdin_path=None):
    out = os.path.join(work, "callgrind.out")
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}"] + argv,
                   stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    if stdin_path:
        stdin.close()
    with open(out) as f:
        for line in f:
            m = re.match(r"(?:summary|totals): (\d+)", line)
            if m:
                return int(m.group(1))
    sys.exit("no instruction count in callgrind's output")


def heap_peak(argv, work):
    out = os.path.join(work, "massif.out")
    subprocess.run(["valgrind", "--tool=massif", f"--massif-out-file={out}"] + argv,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(out) as f:
        return max(int(m.group(1)) for m in re.finditer(r"mem_heap_B=(\d+)", f.read()))


def check(name, value):
    op, goal = GOALS[name]
    ok = value <= goal if op == "<=" else value >= goal
    print(f"{name}: {value:.3f} (goal {op} {goal}) {'ok' if ok else 'MISSED'}")
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vekhost", default=os.path.join(ROOT, "build", "bin", "vekhost"))
    parser.add_argument("--lines", type=int, default=20000)
    parser.add_argument("--small", type=int, default=10000)
    parser.add_argument("--large", type=int, default=100000)
    args = parser.parse_args()
    if shutil.which("valgrind") is None:
        sys.exit("valgrind not found")
    work = tempfile.mkdtemp(prefix="vek-layout-bench-")
    try:
        recognizer = build_recognizer(work)
        store = os.path.join(work, "store")
        os.makedirs(store)

        def layout(lines):
            path = os.path.join(work, f"layout{lines}.layout")
            if not os.path.exists(path):
                generate(path, lines)
                run([recognizer], path)
            return path

        def compile_argv(lines):
            return [args.vekhost, "layout", "compile", layout(lines), "--name", "bench",
                    "--store", store]

        ok = True
        vekhost_ir = instructions(compile_argv(args.lines), work)
        recognizer_ir = instructions([recognizer], work, layout(args.lines))
        print(f"{args.lines} lines: vekhost {vekhost_ir:,} instructions, "
              f"recognizer {recognizer_ir:,}")
        ok &= check("compile (vekhost instructions / recognizer instructions)",
                    vekhost_ir / recognizer_ir)

        base = len(BLOCK)
        base_ir = instructions(compile_argv(base), work)
        base_heap = heap_peak(compile_argv(base), work)
        base_rss = min(run(compile_argv(base)) for _ in range(3))
        per_line = {}
        for lines in (args.small, args.large):
            ir = instructions(compile_argv(lines), work)
            heap = heap_peak(compile_argv(lines), work)
            rss = min(run(compile_argv(lines)) for _ in range(3))
            per_line[lines] = ((ir - base_ir) / (lines - base), (heap - base_heap) / (lines - base),
                               (rss - base_rss) * 1024 / (lines - base))
            print(f"{lines} lines: {per_line[lines][0]:,.0f} instructions, "
                  f"{per_line[lines][1]:,.0f} bytes of peak heap and "
                  f"{per_line[lines][2]:,.0f} of peak resident memory a line "
                  f"(peak heap {heap / 2**20:.1f} MiB, resident {rss / 1024:.1f} MiB)")
        ok &= check("instructions per line (LARGE / SMALL)",
                    per_line[args.large][0] / per_line[args.small][0])
        ok &= check("peak heap per line (LARGE / SMALL)",
                    per_line[args.large][1] / per_line[args.small][1])
        print(f"peak resident memory per line (LARGE / SMALL): "
              f"{per_line[args.large][2] / per_line[args.small][2]:.3f}")
        return 0 if ok else 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
