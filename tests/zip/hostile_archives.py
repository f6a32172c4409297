#!/usr/bin/env python3
"""Writes the hostile archives of the zip tests into a folder.

Each archive holds one entry whose name or mode no reader may write out as
a path, then an ordinary entry "ok.txt":
  climb.zip     "../x"          absolute.zip  "/abs"
  drive.zip     "C:x"           inner.zip     "a/../../x"
  backslash.zip "..\\x"          nul.zip       "aXb" with the X made a NUL
  link.zip      "link", a symbolic link (mode 0120777) to "/etc/passwd"

Usage: hostile_archives.py FOLDER
"""
import os
import sys
import zipfile

CASES = {
    "climb": "../x",
    "absolute": "/abs",
    "drive": "C:x",
    "inner": "a/../../x",
    "backslash": "..\\x",
    "nul": "aXb",
}


def write(path, name, data=b"hostile\n", mode=None):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        info = zipfile.ZipInfo(name, date_time=(2020, 1, 2, 3, 4, 6))
        info.create_system = 3
        if mode is not None:
            info.external_attr = mode << 16
        z.writestr(info, data)
        z.writestr(zipfile.ZipInfo("ok.txt", date_time=(2020, 1, 2, 3, 4, 6)), b"fine\n")


def patch_nul(path, name):
    """The name's X becomes a NUL, in the local and the central header."""
    data = bytearray(open(path, "rb").read())
    encoded = name.encode()
    fixed = encoded.replace(b"X", b"\0")
    count = data.count(encoded)
    assert count == 2, count
    data = data.replace(encoded, fixed)
    open(path, "wb").write(bytes(data))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for stem, name in CASES.items():
        path = os.path.join(folder, stem + ".zip")
        write(path, name)
        if stem == "nul":
            patch_nul(path, name)
    write(os.path.join(folder, "link.zip"), "link", b"/etc/passwd", 0o120777)


if __name__ == "__main__":
    main()
