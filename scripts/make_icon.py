#!/usr/bin/env python3
"""Draws tz37's icon and writes it as a multi-size .ico (standard library only).

The motif: a money-green palette card with three paint wells, crossed by a bold line
that changes colour along its length - the tool recolours lines.

    python3 scripts/make_icon.py src/app/tz37.ico
"""
import math
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 256)  # 256 is stored as PNG, the others as 32-bit DIBs
SUPERSAMPLE = 4

GREEN = (192, 220, 192)
GREEN_EDGE = (78, 120, 78)
WELLS = ((214, 48, 49), (241, 196, 15), (41, 98, 205))
LINE_FROM = (40, 40, 40)
LINE_TO = (214, 48, 49)
LINE_EDGE = (255, 255, 255)


def rounded_rect(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def segment(px, py, ax, ay, bx, by, r):
    """Distance to a thick segment, and the position t (0..1) along it."""
    vx, vy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy)))
    return math.hypot(px - ax - t * vx, py - ay - t * vy) - r, t


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def shade(px, py, size):
    """Colour and coverage of one sample point in unit coordinates (y down)."""
    # Outlines stay about one pixel wide at every size.
    edge = max(1.0 / size, 0.02)
    colour, alpha = (0, 0, 0), 0.0

    def over(c, a):
        nonlocal colour, alpha
        out = a + alpha * (1 - a)
        if out > 0:
            colour = tuple((c[i] * a + colour[i] * alpha * (1 - a)) / out for i in range(3))
        alpha = out

    card = rounded_rect(px, py, 0.04, 0.16, 0.96, 0.84, 0.14)
    if card < 0:
        over(GREEN_EDGE if card > -edge else GREEN, 1.0)
    for (cx, cy), c in zip(((0.24, 0.36), (0.44, 0.30), (0.66, 0.32)), WELLS):
        d = circle(px, py, cx, cy, 0.085)
        if d < 0:
            over(GREEN_EDGE if d > -edge and size >= 32 else c, 1.0)
    d, t = segment(px, py, 0.16, 0.78, 0.90, 0.46, 0.075)
    if d < edge:
        over(LINE_EDGE, 1.0)
    if d < 0:
        over(mix(LINE_FROM, LINE_TO, t), 1.0)
    return colour, alpha


def render(size):
    """Rows of (r, g, b, a) bytes, top row first."""
    rows = []
    n = SUPERSAMPLE
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            cover = 0.0
            for sy in range(n):
                for sx in range(n):
                    c, a = shade((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size, size)
                    for i in range(3):
                        acc[i] += c[i] * a
                    cover += a
            a = cover / (n * n)
            rgb = [round(acc[i] / cover) if cover else 0 for i in range(3)]
            row.append((*rgb, round(a * 255)))
        rows.append(row)
    return rows


def dib(rows):
    """A 32-bit BGRA icon image: header, pixels bottom-up, then the AND mask."""
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def png(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
        body += data
    return out + body


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else "tz37.ico"
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png(rows) if size >= 256 else dib(rows)))
    with open(target, "wb") as f:
        f.write(ico(images))


if __name__ == "__main__":
    main()
