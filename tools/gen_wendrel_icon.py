#!/usr/bin/env python3
"""Writes resources/wendrel.ico, the editor's program icon.

A written page with a pencil across its lower right, in 32 x 32 and
16 x 16, 32 bits a pixel with an alpha channel (and the AND mask older
readers want). The small image samples the large drawing at odd
coordinates, so every one-pixel line of the drawing lies on odd ones.
Run by hand: python3 tools/gen_wendrel_icon.py
"""
import math
import os
import struct

CLEAR = None
EDGE = (96, 96, 96)
PAPER = (255, 255, 255)
FOLD = (208, 208, 208)
TEXT = (40, 80, 170)
WOOD = (240, 190, 60)
WOOD_DARK = (190, 130, 30)
LEAD = (50, 50, 50)
ERASER = (220, 90, 90)


def page(u, v):
    left, top, right, bottom, fold = 5, 1, 25, 29, 7
    if not (left <= u <= right and top <= v <= bottom):
        return CLEAR
    # The folded corner at the top right.
    if u - (right - fold) > v - top:
        return CLEAR
    if u - (right - fold) == v - top or u == left or v == bottom or v == top or u == right:
        return EDGE
    if u >= right - fold and v <= top + fold:
        return FOLD
    if v in (7, 11, 15, 19, 23) and 9 <= u <= (17 if v == 7 else 21):
        return TEXT
    return PAPER


def pencil(u, v):
    # From the eraser at the top right to the point at the bottom left.
    x0, y0, x1, y1 = 30.0, 14.0, 14.0, 30.0
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    t = ((u - x0) * dx + (v - y0) * dy) / (length * length)
    if t < 0 or t > 1:
        return CLEAR
    across = abs((u - x0) * dy - (v - y0) * dx) / length
    along = t * length
    if along < 3:
        return ERASER if across <= 2.6 else CLEAR
    if along < length - 6:
        if across <= 1.0:
            return WOOD
        return WOOD_DARK if across <= 2.6 else CLEAR
    # The sharpened end narrows to the lead.
    width = 2.6 * (length - along) / 6
    if across > width:
        return CLEAR
    return LEAD if along > length - 2.5 else (236, 210, 160)


def colour(u, v):
    p = pencil(u, v)
    return p if p is not CLEAR else page(u, v)


def image(size):
    scale = 32 // size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.append(colour(x * scale + scale // 2, y * scale + scale // 2) if scale > 1 else colour(x, y))
        rows.append(row)
    pixels = bytearray()
    mask = bytearray()
    mask_row_bytes = (size + 31) // 32 * 4
    for row in reversed(rows):  # bottom-up
        bits = bytearray(mask_row_bytes)
        for x, c in enumerate(row):
            if c is CLEAR:
                pixels += bytes((0, 0, 0, 0))
                bits[x // 8] |= 0x80 >> (x % 8)
            else:
                pixels += bytes((c[2], c[1], c[0], 255))
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main():
    images = [image(32), image(16)]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip((32, 16), images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "wendrel.ico")
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
