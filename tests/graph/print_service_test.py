#!/usr/bin/env python3
"""The print service TarnPrint.exe as its callers start it: its options
table (exit statuses 0, 2, 3 and 4, and what each leaves on disk), its PNG
pictures checked with file, pngcheck and a decode of our own, and its JSON
drawing items.

Usage: print_service_test.py TARNPRINT SOURCE_DIR"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import print_png_check  # noqa: E402

failures = []
SOURCE = None


def check(what, got, expected):
    if got != expected:
        failures.append("%s: got %r, expected %r" % (what, got, expected))


def main():
    global SOURCE
    program, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    SOURCE = source
    report = os.path.join(source, "examples", "printservice", "quarterly.json")
    work = tempfile.mkdtemp(prefix="print-service-")
    try:
        run_all(program, report, work)
    finally:
        shutil.rmtree(work)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


def run(program, args):
    return subprocess.run([program] + args, capture_output=True, text=True, timeout=60,
                          env={}, cwd="/")


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def run_all(program, report, work):
    out = os.path.join(work, "g")
    bad = os.path.join(work, "bad.json")
    write(bad, '{"title": "x", "categories": ["a"], "series": [{"name": "s", "values": [1, 2]}]}')
    negative = os.path.join(work, "negative.json")
    write(negative, '{"categories": ["a", "b"], "series": [{"name": "s", "values": [-1, 0]}]}')
    base = ["-report", report, "-ve", "bar", "-outfile", out, "-outtype", "image"]

    # (what, arguments, exit status, the file left under out.*)
    rows = [
        ("the smallest command line", base, 0, "g.png"),
        ("every option", base + ["-kpiindex", "2", "-width", "320", "-height", "200", "-dpi", "150",
                                 "-locale", "de_DE", "-section", "3", "-tsurl", "http://x/"], 0, "g.png"),
        ("json output", base[:-1] + ["json"], 0, "g.json"),
        ("a value that looks like an option", ["-report", report, "-ve", "bar", "-outfile",
                                                os.path.join(work, "-width"), "-outtype", "image"], 0, None),
        ("--help", ["--help"], 0, None),
        ("no arguments", [], 2, None),
        ("an unknown option", base + ["-colour", "red"], 2, None),
        ("a positional argument", base + ["extra"], 2, None),
        ("an option without its value", base + ["-dpi"], 2, None),
        ("an option given twice", base + ["-ve", "line"], 2, None),
        ("width 0", base + ["-width", "0"], 2, None),
        ("width over 16384", base + ["-width", "16385"], 2, None),
        ("height not a number", base + ["-height", "tall"], 2, None),
        ("height with a fraction", base + ["-height", "480.0"], 2, None),
        ("dpi negative", base + ["-dpi", "-96"], 2, None),
        ("dpi over 2400", base + ["-dpi", "2401"], 2, None),
        ("kpiindex 0", base + ["-kpiindex", "0"], 2, None),
        ("outtype svg", base[:-1] + ["svg"], 2, None),
        ("an empty outfile", ["-report", report, "-ve", "bar", "-outfile", "", "-outtype", "image"], 2, None),
        ("no report", base[2:], 2, None),
        ("an unknown chart kind", ["-report", report, "-ve", "donut", "-outfile", out, "-outtype", "image"], 3, None),
        ("a chart kind in upper case", ["-report", report, "-ve", "BAR", "-outfile", out, "-outtype", "image"], 3, None),
        ("a missing report", ["-report", os.path.join(work, "none.json")] + base[2:], 3, None),
        ("values that do not match the categories", ["-report", bad] + base[2:], 3, None),
        ("a series past the last", base + ["-kpiindex", "4"], 3, None),
        ("a pie without a positive value", ["-report", negative, "-ve", "pie", "-outfile", out,
                                            "-outtype", "image"], 3, None),
        ("an output folder that does not exist", ["-report", report, "-ve", "bar", "-outfile",
                                                  os.path.join(work, "no", "g"), "-outtype", "image"], 4, None),
    ]
    for what, args, status, left in rows:
        for name in os.listdir(work):
            if name.startswith("g.") or name.startswith("-width"):
                os.remove(os.path.join(work, name))
        r = run(program, args)
        check(what + ": exit status", r.returncode, status)
        made = sorted(n for n in os.listdir(work) if n.startswith("g."))
        check(what + ": files", made, [left] if left else [])
        if status == 2:
            check(what + ": usage on error", "Usage: TarnPrint.exe" in r.stderr, True)
        if status in (3, 4):
            check(what + ": a message", r.stderr.startswith("TarnPrint.exe: "), True)
        if what == "--help":
            check("--help: usage on output", r.stdout.startswith("Usage: TarnPrint.exe"), True)
        if what == "a value that looks like an option":
            check(what + ": its file", os.path.exists(os.path.join(work, "-width.png")), True)
        if what in ("the smallest command line", "every option"):
            check(what + ": no temporary file left", [n for n in os.listdir(work) if ".tmp" in n], [])

    # A failed run leaves an earlier picture as it was.
    r = run(program, base)
    with open(out + ".png", "rb") as f:
        before = f.read()
    r = run(program, base + ["-kpiindex", "9"])
    check("failed run: status", r.returncode, 3)
    with open(out + ".png", "rb") as f:
        check("failed run: the earlier picture is kept", f.read() == before, True)

    check_pictures(program, report, work)
    check_items(program, report, work)
    check_readme(program, report, work)


def readme_quote(command):
    """The output the README quotes after the command, or None."""
    with open(os.path.join(SOURCE, "README.md")) as f:
        readme = f.read()
    head = "    " + command + "\n\nprints:\n\n"
    at = readme.find(head)
    if at < 0:
        return None
    lines = []
    for line in readme[at + len(head):].split("\n"):
        if line.startswith("    "):
            lines.append(line[4:])
        elif line == "":
            lines.append("")
        else:
            break
    while lines and lines[-1] == "":
        lines.pop()
    return "\n".join(lines) + "\n"


def check_readme(program, report, work):
    r = run(program, ["--help"])
    check("README: --help", readme_quote("build/printservice/TarnPrint.exe --help"), r.stdout)
    os.makedirs(os.path.join(work, "out"))
    r = run(program, ["-report", report, "-ve", "bar", "-outfile", os.path.join(work, "out", "quarterly"),
                      "-outtype", "image"])
    described = subprocess.run(["file", "out/quarterly.png"], capture_output=True, text=True, cwd=work).stdout
    check("README: the example", readme_quote(
        "build/printservice/TarnPrint.exe -report examples/printservice/quarterly.json -ve bar "
        "-outfile out/quarterly -outtype image && file out/quarterly.png"), described)


def check_pictures(program, report, work):
    for ve, width, height, dpi in [("bar", 640, 480, 96), ("line", 800, 300, 150), ("pie", 300, 300, 72)]:
        out = os.path.join(work, "p_" + ve)
        r = run(program, ["-report", report, "-ve", ve, "-outfile", out, "-outtype", "image",
                          "-width", str(width), "-height", str(height), "-dpi", str(dpi)])
        check(ve + ": exit status", (r.returncode, r.stderr), (0, ""))
        path = out + ".png"
        described = subprocess.run(["file", "-b", path], capture_output=True, text=True).stdout.strip()
        check(ve + ": file", described.startswith("PNG image data, %d x %d, 8-bit/color RGB" % (width, height)), True)
        pc = subprocess.run(["pngcheck", path], capture_output=True, text=True)
        check(ve + ": pngcheck", (pc.returncode, pc.stdout.startswith("OK:")), (0, True))
        with open(path, "rb") as f:
            data = f.read()
        try:
            i = print_png_check.info(data)
        except ValueError as e:
            failures.append("%s: %s" % (ve, e))
            continue
        check(ve + ": IHDR", (i["width"], i["height"], i["depth"], i["colour_type"], i["interlace"]),
              (width, height, 8, 2, 0))
        check(ve + ": pHYs", i["dpi"], (dpi, dpi))
        check(ve + ": more than two colours", i["colours"] > 2, True)


def check_items(program, report, work):
    def items(args):
        out = os.path.join(work, "items")
        r = run(program, ["-report", report, "-outfile", out, "-outtype", "json"] + args)
        check("items %s: exit status" % args, (r.returncode, r.stderr), (0, ""))
        with open(out + ".json") as f:
            return json.load(f)

    d = items(["-ve", "bar"])
    check("bar items: size", (d["width"], d["height"]), (640, 480))
    kinds = {i["kind"] for i in d["items"]}
    check("bar items: kinds", kinds, {"rect", "path", "text"})
    bars = [i for i in d["items"] if i["kind"] == "rect" and i.get("fill") == "#4e79a7"]
    check("bar items: one bar a category", len(bars), 4)
    heights = [b["height"] for b in bars]
    check("bar items: Q4 is the tallest, Q3 the lowest",
          (heights.index(max(heights)), heights.index(min(heights))), (3, 2))
    texts = [i["text"] for i in d["items"] if i["kind"] == "text"]
    check("bar items: title, series and categories",
          all(t in texts for t in ["Quarterly sales", "North", "Q1", "Q2", "Q3", "Q4"]), True)

    pie = items(["-ve", "pie", "-kpiindex", "2"])
    wedges = [i for i in pie["items"] if i["kind"] == "wedge"]
    check("pie items: one wedge a category", len(wedges), 4)
    sweep = sum(w["end"] - w["start"] for w in wedges)
    check("pie items: the wedges go round once", abs(sweep - 360) < 1e-6, True)
    check("pie items: South's Q3 is the largest wedge",
          max(range(4), key=lambda k: wedges[k]["end"] - wedges[k]["start"]), 2)

    small = items(["-ve", "line", "-dpi", "72"])
    large = items(["-ve", "line", "-dpi", "144"])
    size = lambda d: [i["size"] for i in d["items"] if i["kind"] == "text"][0]
    check("line items: text follows the resolution", size(large) / size(small), 2.0)


if __name__ == "__main__":
    sys.exit(main())
