#!/usr/bin/env python3
"""Checks a graph folder as a browser and a picture reader would.

    graph_page_check.py DIR TYPE N

DIR/index.html must parse with html.parser, hold exactly N <img> elements
with src, alt, width and height, and each src must name a file of DIR (or be
a data: URI) that is a picture of TYPE: a PNG whose chunks have good CRCs,
whose IHDR gives the width and height, and which has more than two colours;
an SVG that parses as XML with the width and height.  Prints one line per
picture and exits 1 at the first fault.
"""
import base64
import html.parser
import os
import struct
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zlib


class Images(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.images = []

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.images.append(dict(attrs))


def png_facts(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    at, chunks, idat = 8, [], b""
    width = height = None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in " + kind.decode())
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected pixel format")
        if kind == b"IDAT":
            idat += body
        chunks.append(kind)
        at += 12 + length
    if chunks[0] != b"IHDR" or chunks[-1] != b"IEND":
        raise ValueError("chunks out of order")
    raw = zlib.decompress(idat)
    channels = 3 if colour == 2 else 4
    stride = 1 + width * channels
    colours = set()
    # Rows are unfiltered here only when their filter byte is 0; count the
    # distinct pixels of those rows (cairo writes such rows).
    for y in range(height):
        if raw[y * stride] != 0:
            continue
        row = raw[y * stride + 1:(y + 1) * stride]
        for x in range(0, width, 2):
            colours.add(row[x * channels:(x + 1) * channels])
    return width, height, len(colours)


def main():
    folder, kind, count = sys.argv[1], sys.argv[2].lower(), int(sys.argv[3])
    page = Images()
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
        page.feed(f.read())
    if len(page.images) != count:
        print("index.html has %d images, not %d" % (len(page.images), count))
        return 1
    for image in page.images:
        for key in ("src", "alt", "width", "height"):
            if key not in image:
                print("an image has no " + key)
                return 1
        src = image["src"]
        if src.startswith("data:"):
            data = base64.b64decode(src.split(",", 1)[1])
        else:
            path = os.path.join(folder, urllib.parse.unquote(src))
            with open(path, "rb") as f:
                data = f.read()
        want = (int(image["width"]), int(image["height"]))
        try:
            if kind == "png":
                w, h, colours = png_facts(data)
                if (w, h) != want or colours <= 2:
                    raise ValueError("%dx%d with %d colours" % (w, h, colours))
            else:
                root = ET.fromstring(data)
                w = float(root.get("width").rstrip("px"))
                h = float(root.get("height").rstrip("px"))
                if (w, h) != want:
                    raise ValueError("%gx%g" % (w, h))
        except (ValueError, struct.error, zlib.error, ET.ParseError) as e:
            print("%s: %s" % (src[:40], e))
            return 1
        print("%s %s %dx%d" % (src[:40], kind, want[0], want[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
