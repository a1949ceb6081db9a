# SPDX-License-Identifier: MIT
"""Draws the desktop player's icon: the kitchen's girl with a soapy sponge and sparkles on a
rounded tile, at 256 pixels and at the 48 every icon theme must have. It is the menu entry's
picture, installed with the player, not part of the game's content pack, so it goes to
packaging/.

Run from the repository root: python3 tools/make_icon_content.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (DARK, GOLD, LIGHT_BLUE, SKY, WHITE, box, kitchen_girl, paste, shrink,  # noqa: E402
                 sponge, star)
from scenes import MOUTH_AT  # noqa: E402

ICON = "packaging/plumtwiggle.png"
SMALL_ICON = "packaging/plumtwiggle-48.png"
SIZE = 256


def bubble(c, cx, cy, r):
    c.circle(cx, cy, r, (255, 255, 255, 90))
    c.ring(cx, cy, r, 3, WHITE)
    c.circle(cx - r * 0.35, cy - r * 0.35, r * 0.22, WHITE)


def icon():
    c = Canvas(SIZE, SIZE)
    box(c, 6, 6, SIZE - 6, SIZE - 6, 48, DARK)
    box(c, 14, 14, SIZE - 14, SIZE - 14, 40, SKY)
    box(c, 14, 150, SIZE - 14, SIZE - 14, 40, LIGHT_BLUE)
    girl = kitchen_girl()
    head, mouth = girl["head"], girl["mouth"]
    hx, hy = 30, 34
    paste(c, head, hx, hy)
    paste(c, mouth, hx + MOUTH_AT[0] - mouth.width // 2,
          hy + head.height - MOUTH_AT[1] - mouth.height // 2)
    for cx, cy, r in ((150, 160, 14), (196, 138, 20), (222, 182, 11), (120, 196, 9)):
        bubble(c, cx, cy, r)
    paste(c, sponge(), 148, 176)
    star(c, 196, 66, 26, 11, GOLD)
    star(c, 226, 112, 12, 5, GOLD)
    star(c, 160, 40, 10, 4, WHITE)
    return c


if __name__ == "__main__":
    os.makedirs(os.path.dirname(ICON), exist_ok=True)
    big = icon()
    big.save(ICON)
    shrink(big, 48, 48).save(SMALL_ICON)
