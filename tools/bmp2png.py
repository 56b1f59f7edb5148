#!/usr/bin/env python3
"""bmp2png.py: a 24-bit BMP, as bmpsave writes it, to a PNG; or the check
that a BMP and a PNG hold the same pixels. Python's standard library only.

    python3 tools/bmp2png.py mandelbrot.bmp docs/mandelbrot.png
    python3 tools/bmp2png.py --check mandelbrot.bmp docs/mandelbrot.png

The check exits 1 when the sizes or any pixel differ, naming the first one.
"""
import struct
import sys
import zlib


def read_bmp(path):
    """Width, height and the rows top first, 3 bytes a pixel (red, green, blue)."""
    data = open(path, "rb").read()
    if data[:2] != b"BM":
        sys.exit(f"{path}: not a BMP")
    offset, = struct.unpack_from("<I", data, 10)
    width, height, planes, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if bits != 24 or compression != 0 or planes != 1:
        sys.exit(f"{path}: not an uncompressed 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        start = offset + y * stride
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    if height > 0:  # stored bottom-up
        rows.reverse()
    return width, abs(height), rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def write_png(path, width, height, rows):
    # Each row filtered by its left neighbour ("Sub"), which suits smooth colours.
    raw = bytearray()
    for row in rows:
        raw.append(1)
        raw += bytes(row[i] if i < 3 else (row[i] - row[i - 3]) & 0xFF for i in range(len(row)))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    open(path, "wb").write(png)


def read_png(path):
    """An 8-bit RGB PNG without interlacing: width, height, rows top first."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    at, idat, header = 8, b"", None
    while at < len(data):
        length, = struct.unpack_from(">I", data, at)
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour != 2 or interlace != 0:
        sys.exit(f"{path}: not an 8-bit RGB PNG without interlacing")
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def main(args):
    if len(args) == 3 and args[0] == "--check":
        bmp, png = read_bmp(args[1]), read_png(args[2])
        if bmp[:2] != png[:2]:
            sys.exit(f"{args[1]} is {bmp[0]} x {bmp[1]}, {args[2]} {png[0]} x {png[1]}")
        for y, (a, b) in enumerate(zip(bmp[2], png[2])):
            if a != b:
                x = next(i for i in range(len(a)) if a[i] != b[i]) // 3
                sys.exit(f"{args[1]} and {args[2]} differ first at pixel ({x}, {y})")
        print(f"{args[1]} and {args[2]}: the same {bmp[0]} x {bmp[1]} pixels")
    elif len(args) == 2:
        write_png(args[1], *read_bmp(args[0]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
