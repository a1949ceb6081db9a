# SPDX-License-Identifier: MIT
"""Draws the pictures of the start scenes, the loading screen and the sound button.

Run from the repository root: python3 tools/make_start_content.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (CREAM, DARK, GOLD, GREEN, LIGHT_BLUE, ORANGE, PURPLE, RED, SKY, SKY_BOTTOM,  # noqa: E402
                 SKY_TOP, TOUCH_SIDE, WHITE, WOOD, WOOD_DARK, YELLOW, box, fill, oval, out, shrink, star)


def loading_background():
    """The loading screens' backdrop: a house with its cleaning things under a rainbow. The middle
    of the sky stays free for the splash's sun and dots (promotion/loadingSc.csb); the bar's
    frame lies on the grass."""
    c = Canvas(960, 640)
    c.gradient(SKY_TOP, SKY_BOTTOM)
    bands = [RED, ORANGE, YELLOW, GREEN, SKY, PURPLE]
    cx, cy, outer, width = 480, 500, 330, 16
    for y in range(cy - outer - 1, cy):
        row = y * c.width
        for x in range(cx - outer - 1, cx + outer + 2):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            k = (outer - d) / width
            if 0 <= k < len(bands):
                edge = min(1.0, k * width, (len(bands) - k) * width)
                c.blend(x, y, bands[int(k)][:3] + (150,), edge)
    for x, y, r in [(120, 110, 34), (840, 90, 46), (700, 250, 22), (250, 260, 26), (60, 330, 18)]:
        c.ring(x, y, r, 3, (255, 255, 255, 190))
        c.circle(x - r * 0.35, y - r * 0.35, r * 0.2, (255, 255, 255, 200))
    oval(c, 200, 700, 420, 230, GREEN)
    oval(c, 780, 720, 420, 250, (130, 210, 100, 255))
    fill(c, 0, 560, 960, 640, GREEN)
    # The house, on the left hill.
    box(c, 90, 330, 300, 500, 8, CREAM)
    c.polygon([(70, 340), (195, 240), (320, 340)], RED)
    fill(c, 250, 262, 278, 310, WOOD_DARK)
    box(c, 170, 410, 222, 500, 10, WOOD)
    c.circle(212, 458, 4, DARK)
    for wx in (110, 236):
        box(c, wx, 364, wx + 46, 404, 6, WHITE)
        fill(c, wx + 5, 369, wx + 41, 399, LIGHT_BLUE)
        fill(c, wx + 21, 369, wx + 25, 399, WHITE)
    # A bucket of soapy water and a mop, on the right hill.
    c.polygon([(690, 420), (810, 420), (794, 520), (706, 520)], SKY)
    fill(c, 690, 412, 810, 424, DARK)
    c.shape(lambda x, y: 51 ** 2 <= (x - 750) ** 2 + (y - 420) ** 2 <= 56 ** 2 and y < 414, (694, 364, 806, 414), DARK)
    for bx, by, r in ((712, 404, 16), (738, 396, 20), (768, 402, 17), (792, 398, 13), (752, 372, 12)):
        c.circle(bx, by, r, (255, 255, 255, 235))
    c.line(842, 250, 812, 520, 10, WOOD_DARK)
    for k in range(7):
        c.line(812, 512, 786 + k * 9, 548, 7, (250, 250, 240, 255))
    c.save(out("promotion/Adloading/bg.png"))


def strip():
    """The bar's frame: thick, golden, a star at each end, so a child sees it fill."""
    c = Canvas(640, 72)
    box(c, 44, 6, 596, 66, 30, DARK)
    box(c, 49, 11, 591, 61, 25, GOLD)
    box(c, 56, 18, 584, 54, 18, DARK)
    box(c, 58, 20, 582, 52, 16, WHITE)
    for x in (32, 608):
        star(c, x, 38, 34, 15, DARK)
        star(c, x, 38, 27, 12, GOLD)
        star(c, x - 2, 34, 10, 5, (255, 240, 160, 255))
    c.save(out("promotion/Adloading/strip.png"))


def bar():
    c = Canvas(520, 28)
    box(c, 0, 0, 520, 28, 14, (110, 200, 90, 255))
    for x in range(-20, 520, 36):  # candy stripes
        c.polygon([(x, 28), (x + 14, 28), (x + 30, 0), (x + 16, 0)], (150, 225, 120, 255))
    for i, p in enumerate(c.pixels):  # the stripes keep to the bar's round ends
        x, y = i % 520 + 0.5, i // 520 + 0.5
        ex = min(max(x, 14), 506)
        if (x - ex) ** 2 + (y - 14) ** 2 > 14 * 14:
            p[3] = 0
    c.rounded(6, 4, 514, 10, 3, (220, 250, 200, 200))
    c.save(out("promotion/Adloading/bar.png"))


def sound_button(on):
    c = Canvas(72, 72)
    c.circle(36, 36, 34, DARK)
    c.circle(36, 36, 30, ORANGE)
    c.rect(18, 28, 28, 44, WHITE)
    c.polygon([(26, 28), (40, 16), (40, 56), (26, 44)], WHITE)
    if on:
        for r in (10, 17):
            c.shape(lambda x, y, r=r: (r - 3) ** 2 <= (x - 42) ** 2 + (y - 36) ** 2 <= r * r and x > 44,
                    (42, 16, 62, 56), WHITE)
    else:
        c.line(45, 26, 59, 46, 5, (220, 40, 40, 255))
        c.line(59, 26, 45, 46, 5, (220, 40, 40, 255))
    shrink(c, TOUCH_SIDE, TOUCH_SIDE).save(out("misc/soundOn.png" if on else "misc/soundOff.png"))


def loading_pictures():
    sun = Canvas(120, 120)
    for i in range(12):
        a = i * math.pi / 6
        sun.polygon([(60 + 34 * math.cos(a - 0.2), 60 + 34 * math.sin(a - 0.2)),
                     (60 + 58 * math.cos(a), 60 + 58 * math.sin(a)),
                     (60 + 34 * math.cos(a + 0.2), 60 + 34 * math.sin(a + 0.2))], (255, 200, 40, 255))
    sun.circle(60, 60, 36, (255, 220, 70, 255))
    sun.circle(48, 52, 5, DARK)
    sun.circle(72, 52, 5, DARK)
    sun.shape(lambda x, y: 14 ** 2 >= (x - 60) ** 2 + (y - 62) ** 2 >= 10 ** 2 and y > 64, (44, 62, 76, 78), DARK)
    sun.save(out("promotion/loading/sun.png"))
    dot = Canvas(28, 28)
    dot.circle(14, 14, 13, WHITE)
    dot.circle(14, 14, 9, ORANGE)
    dot.save(out("promotion/loading/dot.png"))


if __name__ == "__main__":
    loading_background()
    strip()
    bar()
    sound_button(True)
    sound_button(False)
    loading_pictures()
