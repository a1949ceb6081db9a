# SPDX-License-Identifier: MIT
"""Tests of the picture canvas (tools/draw.py): what a saved picture holds at its edges.

Run from the repository root: python3 -m unittest tools/test_draw.py
"""

import os
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402

RED, BLUE = (240, 20, 20, 255), (20, 20, 240, 255)


def saved_pixels(canvas):
    """The pixels of the PNG canvas.save writes (its rows are unfiltered), as (r, g, b, a)."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "picture.png")
        canvas.save(path)
        with open(path, "rb") as f:
            data = f.read()
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = canvas.width * 4 + 1
    pixels = []
    for y in range(canvas.height):
        row = raw[y * stride + 1:(y + 1) * stride]
        pixels += [tuple(row[x:x + 4]) for x in range(0, len(row), 4)]
    return pixels


class SavedEdges(unittest.TestCase):
    """A renderer that filters a scaled picture mixes the colours of the clear pixels beside
    the drawn ones into the edge: they must carry the drawn colour, not black."""

    def test_clear_pixels_take_the_colour_of_their_drawn_neighbours(self):
        c = Canvas(7, 3)
        c.pixels[1 * 7 + 1] = list(RED)
        c.pixels[1 * 7 + 5] = list(BLUE)
        half_red = (240, 20, 20, 128)
        c.pixels[0 * 7 + 6] = list(half_red)
        pixels = saved_pixels(c)
        at = {(x, y): pixels[y * 7 + x] for y in range(3) for x in range(7)}
        cases = [
            # (x, y), what the saved pixel is, why
            ((1, 1), RED, "a drawn pixel is kept"),
            ((0, 0), (240, 20, 20, 0), "a clear corner beside the red pixel"),
            ((2, 2), (240, 20, 20, 0), "a clear pixel below and beside it"),
            ((0, 1), (240, 20, 20, 0), "a clear pixel on the picture's edge"),
            ((3, 1), (0, 0, 0, 0), "a clear pixel with no drawn neighbour is left clear black"),
            ((6, 0), half_red, "a translucent pixel is kept"),
            # Blue at full alpha and red at half: two thirds blue.
            ((5, 0), (93, 20, 166, 0), "neighbours weighted by how much of each is drawn"),
        ]
        for (x, y), expected, why in cases:
            with self.subTest(why, at=(x, y)):
                self.assertEqual(at[(x, y)], expected)

    def test_saving_leaves_the_canvas_as_drawn(self):
        c = Canvas(3, 1)
        c.pixels[0] = list(RED)
        saved_pixels(c)
        self.assertEqual(c.pixels[1], [0, 0, 0, 0])

    def test_a_round_shape_has_no_dark_rim(self):
        c = Canvas(24, 24)
        c.circle(12, 12, 8, (250, 220, 100, 255))
        for r, g, b, a in saved_pixels(c):
            if a < 255 and (r, g, b) != (0, 0, 0):
                self.assertEqual((r, g, b), (250, 220, 100))
        clear_rim = [p for p in saved_pixels(c) if p[3] == 0 and p[:3] != (0, 0, 0)]
        self.assertTrue(clear_rim, "the clear pixels round the circle carry its colour")


if __name__ == "__main__":
    unittest.main()
