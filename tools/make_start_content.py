"""Draws the pictures of the start scenes, the loading screen and the sound button.

Run from the repository root: python3 tools/make_start_content.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import DARK, ORANGE, SKY_BOTTOM, SKY_TOP, WHITE, out  # noqa: E402


def loading_background():
    c = Canvas(960, 640)
    c.gradient(SKY_TOP, SKY_BOTTOM)
    for x, y, r in [(120, 120, 40), (840, 90, 55), (760, 300, 28), (200, 420, 32), (480, 80, 22), (60, 560, 36)]:
        c.circle(x, y, r, (255, 255, 255, 90))
        c.ring(x, y, r, 3, (255, 255, 255, 170))
    c.rounded(300, 200, 660, 420, 40, (255, 255, 255, 120))
    c.save(out("promotion/Adloading/bg.png"))


def strip():
    c = Canvas(540, 44)
    c.rounded(0, 0, 540, 44, 22, DARK)
    c.rounded(4, 4, 536, 40, 18, WHITE)
    c.save(out("promotion/Adloading/strip.png"))


def bar():
    c = Canvas(520, 28)
    c.rounded(0, 0, 520, 28, 14, (110, 200, 90, 255))
    c.rounded(6, 4, 514, 12, 4, (190, 240, 170, 255))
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
    c.save(out("misc/soundOn.png" if on else "misc/soundOff.png"))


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
