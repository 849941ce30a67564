#!/usr/bin/env python3
"""Draws the program's 32 x 32, 16-colour icon and writes it as an indexed PNG (the X11
program's) or a Windows icon file (the Windows program's), by each file's name.

Usage: scripts/make_icon.py resources/MAINICON.png resources/MAINICON.ico
"""
import math
import struct
import sys
import zlib

# A 16-entry palette: the icon uses only these.
PALETTE = [
    (0, 0, 0), (0, 0, 128), (0, 128, 0), (0, 128, 128),
    (128, 0, 0), (128, 0, 128), (128, 128, 0), (192, 192, 192),
    (128, 128, 128), (0, 0, 255), (0, 255, 0), (0, 255, 255),
    (255, 0, 0), (255, 0, 255), (255, 255, 0), (255, 255, 255),
]
TRANSPARENT, NAVY, TEAL, GREY, YELLOW, WHITE, OLIVE = 0, 1, 3, 8, 14, 15, 6
SIZE = 32


def draw():
    px = [[TRANSPARENT] * SIZE for _ in range(SIZE)]
    c = (SIZE - 1) / 2
    for y in range(SIZE):
        for x in range(SIZE):
            # A rounded tile: navy, with a teal rim.
            dx, dy = max(abs(x - c) - 11, 0), max(abs(y - c) - 11, 0)
            d = math.hypot(dx, dy)
            if d <= 4.5:
                px[y][x] = TEAL if d > 3.4 else NAVY
    for y in range(SIZE):
        for x in range(SIZE):
            # The Q: a ring with a tail down to the right, like a speech bubble's.
            r = math.hypot(x - 15.5, y - 14.5)
            if 6.0 <= r <= 9.2:
                px[y][x] = YELLOW if r < 8.4 else OLIVE
    for i in range(7):
        for w in range(3):
            x, y = 19 + i, 18 + i + w - 1
            if 0 <= x < SIZE and 0 <= y < SIZE and px[y][x] != TRANSPARENT:
                px[y][x] = YELLOW if w < 2 else OLIVE
    # Three text lines inside the ring: the output pane.
    for y, (x0, x1) in ((12, (12, 19)), (14, (11, 20)), (16, (12, 17))):
        for x in range(x0, x1 + 1):
            px[y][x] = WHITE if x % 4 else GREY
    return px


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b""
    for row in pixels:
        raw += b"\x00" + bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0)
    plte = b"".join(bytes(rgb) for rgb in PALETTE)
    trns = bytes([0] + [255] * 15)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"PLTE", plte)
            + chunk(b"tRNS", trns) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(pixels):
    """The same picture as a classic 16-colour Windows icon: a 4-bit bitmap and its mask, where
    index 0 (transparent) is black in the bitmap and set in the mask."""
    rows = list(reversed(pixels))  # bottom-up
    xor = b"".join(bytes((row[i] << 4) | row[i + 1] for i in range(0, SIZE, 2)) for row in rows)
    mask = b""
    for row in rows:
        bits = 0
        for x in range(SIZE):
            bits = bits << 1 | (row[x] == 0)
        mask += bits.to_bytes(SIZE // 8, "big")
    palette = b"\0\0\0\0" + b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE[1:])
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                         16, 0)
    image = header + palette + xor + mask
    return (struct.pack("<HHH", 0, 1, 1)
            + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16) + image)


if __name__ == "__main__":
    # The file's name says which: MAINICON.png for the X11 program, MAINICON.ico for Windows.
    for path in sys.argv[1:]:
        with open(path, "wb") as out:
            out.write(ico(draw()) if path.endswith(".ico") else png(draw()))
