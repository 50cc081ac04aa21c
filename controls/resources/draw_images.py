#!/usr/bin/env python3
"""Draws the small bitmaps of the widgets (traffic light, sort button glyph) as PNG files.

Run from this folder: python3 draw_images.py. Only the standard library is needed.
"""
import struct
import zlib

BLACK = (0, 0, 0)
HOUSING = (32, 32, 32)
FRAME = (128, 128, 128)
RED, DIM_RED = (255, 0, 0), (128, 0, 0)
YELLOW, DIM_YELLOW = (255, 255, 0), (128, 128, 0)
GREEN, DIM_GREEN = (0, 255, 0), (0, 128, 0)
KEY = (128, 128, 0)      # transparent colour of the glyph strip (its bottom-left pixel)
GLYPH = (0, 0, 0)
GLYPH_OFF = (128, 128, 128)


def write_png(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def traffic_light(lit):
    """21 x 43: grey frame, dark housing, lamps red/yellow/green from the top; the lit one solid,
    the others dithered with black."""
    w, h = 21, 43
    img = [[HOUSING for _ in range(w)] for _ in range(h)]
    for x in range(w):
        img[0][x] = img[h - 1][x] = FRAME
    for y in range(h):
        img[y][0] = img[y][w - 1] = FRAME
    lamps = [(8, RED, DIM_RED), (21, YELLOW, DIM_YELLOW), (34, GREEN, DIM_GREEN)]
    cx, radius = 10, 6
    for index, (cy, bright, dim) in enumerate(lamps):
        for y in range(cy - radius, cy + radius + 1):
            for x in range(cx - radius, cx + radius + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 > radius * radius + 2:
                    continue
                if index == lit:
                    img[y][x] = bright
                else:
                    img[y][x] = dim if (x + y) % 2 == 0 else BLACK
    return img


def sort_glyph():
    """14 x 7: two 7 x 7 images side by side (normal, disabled): an arrow up over an arrow down,
    the sign of a sortable column."""
    shape = ["...X...", "..XXX..", ".XXXXX.", ".......", ".XXXXX.", "..XXX..", "...X..."]
    img = []
    for row in shape:
        line = [GLYPH if c == "X" else KEY for c in row]
        line += [GLYPH_OFF if c == "X" else KEY for c in row]
        img.append(line)
    return img


if __name__ == "__main__":
    for name, lit in (("stop_unknown", -1), ("stop_red", 0), ("stop_yellow", 1), ("stop_green", 2)):
        write_png(name + ".png", traffic_light(lit))
    write_png("ordenacao.png", sort_glyph())
