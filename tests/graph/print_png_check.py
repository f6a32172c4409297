"""PNG files checked without the library that wrote them: the signature,
every chunk's CRC, IHDR, pHYs, and the pixels (8-bit RGB or RGBA, not
interlaced) decoded with zlib and the five filters, to count colours."""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    """[(type, body)], raising ValueError on a bad signature or CRC."""
    if data[:8] != SIGNATURE:
        raise ValueError("no PNG signature")
    out = []
    pos = 8
    while pos < len(data):
        if pos + 8 > len(data):
            raise ValueError("a chunk header is cut off")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc_bytes = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc_bytes) != 4:
            raise ValueError("chunk %r is cut off" % kind)
        if zlib.crc32(kind + body) & 0xFFFFFFFF != struct.unpack(">I", crc_bytes)[0]:
            raise ValueError("chunk %r has a wrong CRC" % kind)
        out.append((kind.decode("latin-1"), body))
        pos += 12 + length
        if kind == b"IEND":
            break
    if not out or out[0][0] != "IHDR" or out[-1][0] != "IEND":
        raise ValueError("IHDR does not come first or IEND last")
    return out


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def info(data):
    """IHDR fields, the pHYs resolution in dots per inch (or None) and the
    number of distinct colours."""
    parts = chunks(data)
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", parts[0][1])
    result = {"width": width, "height": height, "depth": depth, "colour_type": colour_type,
              "interlace": interlace, "dpi": None, "colours": None}
    for kind, body in parts:
        if kind == "pHYs":
            x, y, unit = struct.unpack(">IIB", body)
            if unit == 1:
                result["dpi"] = (round(x * 0.0254), round(y * 0.0254))
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        return result
    bpp = 3 if colour_type == 2 else 4
    raw = zlib.decompress(b"".join(body for kind, body in parts if kind == "IDAT"))
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("the image data has %d bytes, not %d" % (len(raw), height * (stride + 1)))
    previous = bytearray(stride)
    colours = set()
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif f == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 0xFF
            elif f != 0:
                raise ValueError("row %d has filter %d" % (y, f))
        for x in range(0, stride, bpp):
            colours.add(bytes(line[x:x + bpp]))
        previous = line
    result["colours"] = len(colours)
    return result
