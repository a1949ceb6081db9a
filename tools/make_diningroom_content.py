# SPDX-License-Identifier: MIT
"""Draws the dining room's pictures: the room with its window, the curtains, the
wall clock and its hands, the table laid for a meal with its crumbs and its painted cloth, the
little vase on it, the wall mirror and its smudges, the framed picture, the cobweb, four toys,
four dirty plates, the washing-up tub, the bowl with its towel, the spray bottle, the paint
brush, the bowl's icon, the two close-ups (the vase with three flowers, the picture with its
missing piece) and the water drop of the particles.
The girls, the puddle, the dust, the basket and the panel's tools are shared pictures.

Run from the repository root: python3 tools/make_diningroom_content.py
Canvases are y down; the constants give scene points (y up) where a picture meets the room.
tools/make_diningroom_scenes.py takes its layout from the constants of this file.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (BLUE, DARK, GOLD, GREEN, INK, LIGHT_BLUE, METAL, METAL_DARK, ORANGE, PINK, PURPLE,  # noqa: E402
                 RED, WHITE, WOOD, WOOD_DARK, YELLOW, at_least, box, centred, disc, fill, fit,
                 heart, out, oval, paint_brush, paste, shrink, smile, star, water_drop, y_of)

# ---- Colours of the room

WALL, WALL_STRIPE = (226, 243, 222, 255), (214, 236, 210, 255)
CEILING, TRIM = (252, 250, 242, 255), (190, 214, 180, 255)
FLOOR, FLOOR_DARK, FLOOR_LINE = (238, 200, 150, 255), (228, 188, 138, 255), (204, 160, 112, 255)
CLOTH, CLOTH_SHADE = (255, 252, 244, 255), (234, 228, 214, 255)
PAINT, PAINT_LIGHT = (240, 96, 110, 255), (255, 214, 220, 255)   # the painted cloth: red gingham
GLASS, GLASS_SHINE = (196, 228, 248, 255), (236, 248, 255, 255)
WATER = (120, 190, 245, 255)
GRIME, GRIME_DARK = (160, 124, 90, 215), (125, 95, 70, 225)
CURTAIN, CURTAIN_DARK = (255, 190, 120, 255), (240, 160, 90, 255)

# ---- Layout (scene points, y up). The scene tool imports these.

TABLE, TABLE_AT = (360, 200), (600, 205)        # the table laid; its cloth's top around (590, 255)
TABLE_TOP = (430, 770, 228, 292)                # x0, x1, y0, y1 of the cloth's top, in the scene
VASE, VASE_AT = (40, 60), (600, 306)            # the little vase standing on the cloth
MIRROR, MIRROR_AT = (124, 164), (145, 452)
CLOCK, CLOCK_AT = (96, 96), (292, 528)
FRAME, FRAME_AT = (96, 96), (292, 392)          # the wall picture the puzzle close-up grows from
WINDOW_AT = (700, 425)
CURTAINS_AT = (700, 548)                        # the rod; the curtains hang from it
SPIDER, SPIDER_AT = (140, 130), (445, 482)
PLATE = (70, 34)
TUB = (150, 92)
BOWL, BOWL_IN = (136, 76), (428, 100)
TOWEL = (82, 58)
SHOWER = (84, 140)
NOZZLE = (12, 22)                               # canvas point of the spray bottle's nozzle
# Close-ups, both on a card of their own.
VASE_CARD, VASE_CARD_AT = (580, 470), (480, 322)
ZOOM_VASE = (140, 180)
FLOWER = (170, 70)
PUZZLE_CARD, PUZZLE_CARD_AT = (500, 410), (470, 232)
CELL = 64                                       # one square of the 3 x 3 picture
PUZZLE_AT = (358, 153)                          # the picture's lower left corner in the scene
MISSING = (1, 2)                                # column, row (from the top) of the missing piece


# ---- Small shapes of its own

def bubble(c, cx, cy, r):
    c.ring(cx, cy, r, max(1.5, r * 0.18), WHITE)
    disc(c, cx - r * 0.35, cy - r * 0.35, r * 0.25, WHITE)


def flower_head(c, cx, cy, r, petal, middle, petals=6):
    for i in range(petals):
        a = i * 2 * math.pi / petals
        disc(c, cx + r * math.cos(a), cy + r * math.sin(a), r * 0.62, petal)
    disc(c, cx, cy, r * 0.55, middle)
    disc(c, cx - r * 0.18, cy - r * 0.18, r * 0.16, (255, 255, 255, 200))


# ---- The room

def background():
    c = Canvas(960, 640)
    y = y_of
    fill(c, 0, 0, 960, y(230), WALL)
    for x in range(0, 960, 56):
        fill(c, x, y(600), x + 28, y(230), WALL_STRIPE)
    fill(c, 0, 0, 960, y(604), CEILING)
    fill(c, 0, y(604), 960, y(598), TRIM)
    # A white wainscot under a rail, then the skirting board.
    fill(c, 0, y(300), 960, y(230), (246, 250, 240, 255))
    for x in range(20, 960, 60):
        box(c, x, y(290), x + 44, y(240), 6, (232, 242, 226, 255))
    fill(c, 0, y(306), 960, y(298), TRIM)
    # Floor boards, each row's joints offset.
    for row, v in enumerate(range(0, 230, 38)):
        top = min(v + 38, 230)
        fill(c, 0, y(top), 960, y(v), FLOOR if row % 2 else FLOOR_DARK)
        fill(c, 0, y(v) - 2, 960, y(v), FLOOR_LINE)
        for x in range((row * 150) % 300, 960, 300):
            fill(c, x, y(top), x + 3, y(v), FLOOR_LINE)
    fill(c, 0, y(240), 960, y(228), (250, 250, 246, 255))
    fill(c, 0, y(242), 960, y(239), TRIM)
    # The round rug under the table.
    oval(c, 600, y(140), 250, 56, (120, 170, 230, 255))
    oval(c, 600, y(140), 230, 46, (170, 205, 245, 255))
    oval(c, 600, y(140), 170, 30, (120, 170, 230, 255))
    oval(c, 600, y(140), 152, 24, (170, 205, 245, 255))
    window(c)
    c.save(out("level4/bg.png"))


def window(c):
    y = y_of
    x0, x1 = WINDOW_AT[0] - 72, WINDOW_AT[0] + 72
    box(c, x0, y(526), x1, y(322), 8, TRIM)
    box(c, x0 + 5, y(521), x1 - 5, y(327), 6, WHITE)
    for a, b in ((x0 + 13, WINDOW_AT[0] - 4), (WINDOW_AT[0] + 4, x1 - 13)):
        for top, bottom in ((513, 430), (422, 335)):
            fill(c, a, y(top), b, y(bottom), (170, 214, 250, 255))
    disc(c, x1 - 36, y(488), 15, YELLOW)
    for cx, cy, r in ((x0 + 30, 460, 11), (x0 + 46, 466, 14), (x0 + 62, 459, 10)):
        disc(c, cx, y(cy), r, WHITE)
    # Green hills behind the lower panes.
    for a, b in ((x0 + 13, WINDOW_AT[0] - 4), (WINDOW_AT[0] + 4, x1 - 13)):
        c.shape(lambda x, v, a=a, b=b: a <= x < b and v > y(370) - 14 * math.sin((x - x0) / 24) and v < y(335),
                (a, y(392), b, y(335)), (140, 210, 120, 255))
    box(c, x0 - 8, y(330), x1 + 8, y(318), 5, WHITE)
    fill(c, x0 - 4, y(319), x1 + 4, y(316), TRIM)
    # A little pot on the sill.
    box(c, x1 - 40, y(346), x1 - 20, y(330), 4, ORANGE)
    for a in (-0.6, 0.0, 0.6):
        oval(c, x1 - 30 + 10 * math.sin(a), y(352) - 6 * math.cos(a), 5, 9, GREEN)
    # The curtain rod.
    fill(c, x0 - 52, y(CURTAINS_AT[1] + 3), x1 + 52, y(CURTAINS_AT[1] - 3), WOOD_DARK)
    disc(c, x0 - 52, y(CURTAINS_AT[1]), 7, WOOD_DARK)
    disc(c, x1 + 52, y(CURTAINS_AT[1]), 7, WOOD_DARK)


def curtains():
    for name, flip in (("curtainL", False), ("curtainR", True)):
        c = Canvas(70, 240)
        for k in range(4):
            x = 6 + k * 15
            box(c, x, 10, x + 16, 236, 7, CURTAIN if k % 2 == 0 else CURTAIN_DARK)
        # Tied back in the middle.
        tie_at = 150
        box(c, 0, tie_at, 70, tie_at + 14, 6, (120, 170, 230, 255))
        heart(c, 35, tie_at + 8, 6, WHITE)
        for x in range(8, 70, 16):
            disc(c, x, 6, 5, WOOD_DARK)
        if flip:
            c.pixels = [p for row in range(c.height)
                        for p in reversed(c.pixels[row * c.width:(row + 1) * c.width])]
        c.save(out("level4/%s.png" % name))


def clock():
    c = Canvas(*CLOCK)
    m = CLOCK[0] / 2
    disc(c, m, m, 47, (240, 150, 70, 255))
    disc(c, m, m, 40, WHITE)
    for k in range(12):
        a = k * math.pi / 6
        r = 5 if k % 3 == 0 else 3
        disc(c, m + 32 * math.sin(a), m - 32 * math.cos(a), r / 1.4, (120, 170, 230, 255) if k % 3 else RED)
    disc(c, m - 14, m + 16, 4, (255, 190, 200, 200))
    disc(c, m + 14, m + 16, 4, (255, 190, 200, 200))
    c.save(out("level4/clock.png"))
    # The hands point up; their pivot is 10 % from the bottom.
    for name, length, width, colour in (("needle1", 26, 7, INK), ("needle2", 36, 5, (90, 110, 200, 255))):
        h = Canvas(width + 4, int(length / 0.9))
        box(h, 2, 0, 2 + width, h.height, width // 2, colour)
        h.save(out("level4/%s.png" % name))
    pin = Canvas(12, 12)
    disc(pin, 6, 6, 5, RED)
    pin.save(out("level4/clockPin.png"))


def mirror():
    c = Canvas(*MIRROR)
    w, h = MIRROR
    box(c, 0, 0, w, h, 40, (240, 150, 70, 255))
    box(c, 6, 6, w - 6, h - 6, 34, (255, 200, 120, 255))
    box(c, 14, 14, w - 14, h - 14, 28, (220, 140, 70, 255))
    box(c, 17, 17, w - 17, h - 17, 25, GLASS)
    for k, (dx, length) in enumerate(((-20, 70), (-2, 44))):
        c.line(w / 2 + dx - 18, h / 2 + 24 + k * 10, w / 2 + dx + 18, h / 2 - length + 24 + k * 10, 8, GLASS_SHINE)
    for cx in (w / 2 - 20, w / 2, w / 2 + 20):
        heart(c, cx, 6, 4, WHITE)
    c.save(out("level4/mirror.png"))
    d = Canvas(w - 34, h - 34)
    fog = (172, 174, 182, 205)
    for cx, cy, rx, ry in ((26, 30, 24, 22), (62, 56, 28, 26), (34, 94, 26, 22), (66, 112, 20, 16)):
        oval(d, cx, cy, rx, ry, fog)
    for cx, cy in ((22, 26), (34, 20), (70, 86), (58, 98), (44, 116)):
        oval(d, cx, cy, 6, 8, (130, 124, 130, 220))
    d.save(out("level4/dustMirror.png"))


def puzzle_picture():
    """The 3 x 3 picture: a house in a garden under a rainbow."""
    n = CELL * 3
    c = Canvas(n, n)
    fill(c, 0, 0, n, n, (176, 220, 252, 255))
    for i, col in enumerate((RED, ORANGE, YELLOW, GREEN, BLUE)):
        c.shape(lambda x, v, r=96 - i * 9: (r - 9) ** 2 <= (x - 40) ** 2 + (v - 120) ** 2 <= r * r,
                (0, 0, n, 120), col)
    disc(c, 160, 30, 16, YELLOW)
    fill(c, 0, 140, n, n, (130, 205, 110, 255))
    box(c, 90, 84, 170, 150, 4, (255, 236, 180, 255))
    c.polygon([(82, 88), (178, 88), (130, 46)], RED)
    box(c, 112, 110, 132, 150, 3, (150, 100, 60, 255))
    box(c, 142, 100, 162, 118, 3, (170, 214, 250, 255))
    for x, col in ((26, PINK), (50, PURPLE), (104, YELLOW), (180, PINK)):
        c.line(x, 182, x, 166, 3, (60, 150, 60, 255))
        flower_head(c, x, 164, 6, col, YELLOW if col != YELLOW else ORANGE)
    heart(c, 70, 156, 7, RED)
    return c


def crop(src, x0, y0, x1, y1):
    dst = Canvas(x1 - x0, y1 - y0)
    for y in range(y0, y1):
        dst.pixels[(y - y0) * dst.width:(y - y0 + 1) * dst.width] = [
            list(p) for p in src.pixels[y * src.width + x0:y * src.width + x1]]
    return dst


def puzzle_pictures():
    """The picture with its hole, the piece, and the wall frame's two looks."""
    full = puzzle_picture()
    col, row = MISSING
    hx, hy = col * CELL, row * CELL
    piece = crop(full, hx, hy, hx + CELL, hy + CELL)
    holed = crop(full, 0, 0, full.width, full.height)
    fill(holed, hx, hy, hx + CELL, hy + CELL, (232, 226, 240, 255))
    for k in range(0, CELL, 8):  # a dashed outline of the hole
        fill(holed, hx + k, hy + 1, hx + k + 4, hy + 3, (150, 130, 180, 255))
        fill(holed, hx + 1, hy + k, hx + 3, hy + k + 4, (150, 130, 180, 255))
        fill(holed, hx + CELL - 3, hy + k, hx + CELL - 1, hy + k + 4, (150, 130, 180, 255))
    for k in range(1, 3):  # the pieces' seams
        for pic in (full, holed):
            fill(pic, k * CELL, 0, k * CELL + 1, pic.height, (255, 255, 255, 120))
            fill(pic, 0, k * CELL, pic.width, k * CELL + 1, (255, 255, 255, 120))
    # The piece with a white edge, so it shows on the tray.
    p = Canvas(CELL, CELL)
    paste(p, piece, 0, 0)
    for x0, y0, x1, y1 in ((0, 0, CELL, 2), (0, CELL - 2, CELL, CELL), (0, 0, 2, CELL), (CELL - 2, 0, CELL, CELL)):
        fill(p, x0, y0, x1, y1, WHITE)
    p.save(out("level4/cell.png"))
    holed.save(out("level4/puzzle.png"))
    full.save(out("level4/puzzleDone.png"))
    for name, pic in (("frame", holed), ("frameDone", full)):
        c = Canvas(*FRAME)
        box(c, 0, 0, FRAME[0], FRAME[1], 8, WOOD_DARK)
        box(c, 5, 5, FRAME[0] - 5, FRAME[1] - 5, 5, GOLD)
        paste(c, shrink(pic, FRAME[0] - 16, FRAME[1] - 16), 8, 8)
        c.save(out("level4/%s.png" % name))


def cobweb():
    c = Canvas(*SPIDER)
    web = (140, 140, 165, 230)
    cx, cy = 70, 40
    spokes = [(cx + 68 * math.cos(a), cy + 42 * math.sin(a)) for a in [math.pi * k / 6 for k in range(0, 12)]]
    for x, v in spokes:
        c.line(cx, cy, x, v, 2, web)
    for ring in (0.35, 0.65, 0.95):
        pts = [(cx + (x - cx) * ring, cy + (v - cy) * ring) for x, v in spokes]
        for (xa, ya), (xb, yb) in zip(pts, pts[1:] + pts[:1]):
            c.line(xa, ya, xb, yb, 1.6, web)
    # The spider dangles under the web's middle, on the hint (445, 475).
    sx, sy = 70, 40 + (SPIDER_AT[1] - 475) + 4
    c.line(cx, cy, sx, sy, 2, web)
    body, legs = (90, 70, 120, 255), (70, 50, 100, 255)
    sy += 12
    for side in (-1, 1):
        for k, (dx, dy) in enumerate(((24, -10), (28, 0), (26, 10), (20, 19))):
            kx, ky = sx + side * 12, sy + 8 + k * 4 - 6
            knee = (sx + side * (dx - 4), ky + dy - 10)
            c.line(kx, ky, knee[0], knee[1], 3, legs)
            c.line(knee[0], knee[1], sx + side * dx, ky + dy, 3, legs)
    oval(c, sx, sy + 12, 16, 14, body)
    disc(c, sx, sy - 4, 10, body)
    for dx in (-5, 5):
        disc(c, sx + dx, sy - 6, 4.5, WHITE)
        disc(c, sx + dx + 1, sy - 5, 2.2, INK)
    smile(c, sx, sy - 4, 5, 2, (255, 170, 190, 255))
    c.save(out("level4/spider.png"))


# ---- The table, its dirt and its painted cloth

def table_local(x, v):
    """A scene point as a point of the table's picture."""
    w, h = TABLE
    return x - (TABLE_AT[0] - w / 2), (TABLE_AT[1] + h / 2) - v


def cloth_shape(c, colour):
    """The cloth's top and its front drape with a scalloped hem."""
    x0, x1, v0, v1 = TABLE_TOP
    (a, top), (b, front) = table_local(x0, v1), table_local(x1, v0)
    c.polygon([(a + 14, top), (b - 14, top), (b, front), (a, front)], colour)
    hem = front + 48
    fill(c, a, front, b, hem, colour)
    for x in range(int(a) + 12, int(b), 24):
        disc(c, x, hem, 12, colour)


def cutlery(c):
    """Forks, spoons and two cups drawn on the cloth beside the plates' places."""
    for px in PLATE_XS:
        x, v = table_local(px, PLATE_Y - 2)
        c.line(x - 42, v - 8, x - 42, v + 10, 3, METAL_DARK)
        for d in (-3, 0, 3):
            c.line(x - 42 + d, v - 12, x - 42 + d, v - 6, 1.5, METAL_DARK)
        c.line(x + 42, v - 4, x + 42, v + 10, 3, METAL_DARK)
        oval(c, x + 42, v - 8, 4, 6, METAL_DARK)
    for cx, col in ((520, (120, 170, 230, 255)), (680, (255, 180, 90, 255))):
        x, v = table_local(cx, 282)
        box(c, x - 11, v - 18, x + 11, v, 5, col)
        c.ring(x + 13, v - 10, 7, 3, col)
        oval(c, x, v - 18, 11, 3, WHITE)


PLATE_XS = (482, 556, 644, 718)
PLATE_Y = 256


def table():
    c = Canvas(*TABLE)
    w, h = TABLE
    # Legs: the back two first, shorter, then the front two.
    for x, top, bottom, col in ((40, 60, 150, WOOD_DARK), (w - 48, 60, 150, WOOD_DARK),
                                (22, 90, 190, WOOD), (w - 34, 90, 190, WOOD)):
        box(c, x, top, x + 14, bottom, 5, col)
        fill(c, x + 2, bottom - 10, x + 12, bottom - 6, WOOD_DARK)
    cloth_shape(c, CLOTH_SHADE)
    cloth = Canvas(*TABLE)
    cloth_shape(cloth, CLOTH)
    x0, x1, v0, v1 = TABLE_TOP
    # The top a shade lighter than the drape; lace dots along the hem.
    _, front = table_local(x0, v0)
    for y in range(int(front), h):
        for x in range(w):
            p = cloth.pixels[y * w + x]
            if p[3]:
                p[0], p[1], p[2] = CLOTH_SHADE[0] + 8, CLOTH_SHADE[1] + 8, CLOTH_SHADE[2] + 8
    paste(c, cloth, 0, 0)
    for x in range(16, w - 10, 24):
        disc(c, x, front + 60, 3, (240, 180, 190, 255))
    cutlery(c)
    c.save(out("level4/table.png"))
    table_dirt()
    painted_cloth(front)


def table_dirt():
    c = Canvas(*TABLE)
    for sx, sv, rx, ry in ((470, 272, 22, 9), (548, 246, 28, 10), (616, 280, 18, 7), (690, 244, 30, 10),
                           (740, 276, 16, 7), (600, 212, 26, 14), (500, 198, 20, 12), (700, 205, 18, 12)):
        x, v = table_local(sx, sv)
        oval(c, x, v, rx, ry, GRIME)
        oval(c, x - rx * 0.25, v - ry * 0.1, rx * 0.45, ry * 0.45, GRIME_DARK)
    for k in range(24):  # crumbs
        x, v = table_local(450 + (k * 53) % 310, 236 + (k * 29) % 52)
        disc(c, x, v, 2.4, (200, 150, 80, 255))
    c.save(out("level4/dustTable.png"))


def painted_cloth(front):
    """The cloth painted in red gingham, with the cutlery and cups drawn again on top."""
    c = Canvas(*TABLE)
    cloth_shape(c, PAINT_LIGHT)
    w, h = TABLE
    for y in range(h):
        for x in range(w):
            p = c.pixels[y * w + x]
            if not p[3]:
                continue
            a, b = (x // 14) % 2, (y // 10 if y < front else (y - int(front)) // 14) % 2
            if a and b:
                p[0], p[1], p[2] = PAINT[:3]
            elif a or b:
                p[0], p[1], p[2] = 248, 160, 170
    for x in range(16, w - 10, 24):
        disc(c, x, front + 60, 3, WHITE)
    cutlery(c)
    c.save(out("level4/color.png"))


def vases():
    for name, flowers in (("tableVase", False), ("tableVaseFlowers", True)):
        c = Canvas(*VASE)
        if flowers:
            for x, v, col in ((12, 12, PINK), (28, 10, YELLOW), (20, 4, PURPLE)):
                c.line(20, 40, x, v, 2, (60, 150, 60, 255))
                flower_head(c, x, v, 5, col, ORANGE if col == YELLOW else YELLOW)
        box(c, 10, 28, 30, 58, 8, (90, 150, 230, 255))
        box(c, 13, 22, 27, 32, 3, (90, 150, 230, 255))
        heart(c, 20, 42, 4, WHITE)
        c.save(out("level4/%s.png" % name))


# ---- Loose things: four toys and four dirty plates

def toys():
    c = Canvas(52, 52)  # a beach ball
    disc(c, 26, 26, 24, WHITE)
    for k, col in enumerate((RED, BLUE, YELLOW)):
        a = k * 2 * math.pi / 3
        c.shape(lambda x, v, a=a: math.hypot(x - 26, v - 26) <= 24 and
                (math.atan2(v - 26, x - 26) - a) % (2 * math.pi) < math.pi / 3, (2, 2, 50, 50), col)
    disc(c, 26, 26, 5, WHITE)
    disc(c, 18, 16, 4, (255, 255, 255, 200))
    at_least(c).save(out("level4/item1.png"))
    c = Canvas(64, 70)  # a teddy bear
    bear, light = (200, 140, 90, 255), (240, 200, 160, 255)
    for x in (16, 48):
        disc(c, x, 10, 8, bear)
    oval(c, 32, 50, 20, 18, bear)
    oval(c, 32, 52, 11, 10, light)
    for x in (10, 54):
        oval(c, x, 46, 8, 10, bear)
    for x in (20, 44):
        oval(c, x, 64, 9, 6, bear)
    disc(c, 32, 24, 16, bear)
    oval(c, 32, 29, 7, 5, light)
    disc(c, 32, 27, 2.5, INK)
    for x in (26, 38):
        disc(c, x, 20, 2.5, INK)
    box(c, 22, 36, 42, 41, 2, RED)
    at_least(c).save(out("level4/item2.png"))
    c = Canvas(78, 48)  # a toy car
    box(c, 4, 18, 74, 38, 8, RED)
    c.polygon([(20, 18), (28, 4), (54, 4), (62, 18)], RED)
    box(c, 30, 8, 40, 17, 2, LIGHT_BLUE)
    box(c, 43, 8, 53, 17, 2, LIGHT_BLUE)
    for x in (20, 58):
        disc(c, x, 38, 9, INK)
        disc(c, x, 38, 4, METAL)
    disc(c, 70, 24, 3, YELLOW)
    at_least(c).save(out("level4/item3.png"))
    c = Canvas(66, 50)  # a picture book, open
    c.polygon([(2, 8), (33, 14), (33, 48), (2, 42)], (90, 150, 230, 255))
    c.polygon([(64, 8), (33, 14), (33, 48), (64, 42)], (90, 150, 230, 255))
    c.polygon([(5, 6), (33, 11), (33, 44), (5, 39)], WHITE)
    c.polygon([(61, 6), (33, 11), (33, 44), (61, 39)], WHITE)
    star(c, 19, 24, 8, 4, YELLOW)
    heart(c, 47, 24, 5, PINK)
    at_least(c).save(out("level4/item4.png"))


def plates():
    w, h = PLATE
    leftovers = [
        lambda c: [disc(c, 26 + dx, 14 + dy, 3.2, GREEN) for dx, dy in ((0, 0), (6, 2), (12, -1), (4, -4), (10, 4))],
        lambda c: c.polygon([(24, 20), (48, 14), (44, 8)], (255, 220, 150, 255)) or
        c.polygon([(24, 20), (48, 14), (48, 18), (26, 23)], (250, 120, 140, 255)),
        lambda c: [c.line(20 + k * 5, 12, 28 + k * 4, 20, 2, (250, 210, 100, 255)) for k in range(6)] and
        disc(c, 34, 15, 5, RED),
        lambda c: [disc(c, 20 + k * 8, 15 + (k % 2) * 4, 3, (200, 150, 80, 255)) for k in range(4)] and
        oval(c, 46, 14, 6, 4, ORANGE),
    ]
    rims = [(120, 170, 230, 255), PINK, (140, 210, 120, 255), YELLOW]
    for k in range(4):
        c = Canvas(w, h)
        oval(c, w / 2, h / 2 + 2, w / 2 - 1, h / 2 - 3, (0, 0, 0, 40))
        oval(c, w / 2, h / 2, w / 2 - 1, h / 2 - 3, rims[k])
        oval(c, w / 2, h / 2, w / 2 - 7, h / 2 - 7, WHITE)
        oval(c, w / 2 + 6, h / 2 + 2, 10, 4, GRIME)
        leftovers[k](c)
        at_least(c).save(out("level4/plate%d.png" % (k + 1)))


def tub():
    """The washing-up tub the plates go into; its back rim is "basketPart"."""
    w, h = TUB
    c = Canvas(w, h)
    c.polygon([(6, 20), (w - 6, 20), (w - 20, h - 4), (20, h - 4)], (90, 180, 200, 255))
    box(c, 0, 12, w, 28, 8, (60, 150, 180, 255))
    fill(c, 8, 16, w - 8, 19, (150, 220, 235, 255))
    for k in range(5):
        bubble(c, 22 + k * 26, 46 + (k % 2) * 14, 6 + k % 3)
    heart(c, w / 2, 60, 10, WHITE)
    c.save(out("level4/tub.png"))
    back = Canvas(w, 30)
    oval(back, w / 2, 16, w / 2 - 4, 12, (40, 110, 140, 255))
    oval(back, w / 2, 18, w / 2 - 14, 8, WATER)
    back.save(out("level4/tubBack.png"))


def bowl_and_towel():
    w, h = BOWL
    c = Canvas(w, h)
    oval(c, w / 2, 22, w / 2 - 2, 16, (200, 130, 220, 255))
    oval(c, w / 2, 22, w / 2 - 10, 10, WATER)
    c.shape(lambda x, v: ((x - w / 2) / (w / 2 - 2)) ** 2 + ((v - 22) / (h - 26)) ** 2 <= 1 and v >= 22,
            (0, 22, w, h), (200, 130, 220, 255))
    for x in (30, 68, 106):
        heart(c, x, 46, 6, WHITE)
    c.save(out("level4/bowl.png"))
    # The towel folded over the bowl's rim, and the same towel held, wet and dripping.
    t = Canvas(*TOWEL)
    tw, th = TOWEL
    box(t, 4, 4, tw - 4, th - 4, 10, (255, 170, 190, 255))
    for v in (th - 22, th - 14):
        fill(t, 6, v, tw - 6, v + 4, WHITE)
    box(t, 2, 2, tw - 2, 14, 6, (240, 120, 160, 255))
    at_least(t).save(out("level4/towel1.png"))
    wet = Canvas(*TOWEL)
    paste(wet, t, 0, 0)
    for x in (18, 40, 62):
        disc(wet, x, th - 6, 4, (120, 190, 245, 230))
    wet.save(out("level4/towel.png"))
    icon = Canvas(w, h + 30)
    paste(icon, c, 0, 30)
    paste(icon, t, (w - tw) // 2, 0)
    centred(fit(icon, 56), 60).save(out("level4/icon_bowl.png"))


def shower():
    """A spray bottle, its nozzle up and to the left, towards the mirror."""
    w, h = SHOWER
    c = Canvas(w, h)
    box(c, 14, 52, 76, 138, 18, (60, 170, 140, 255))
    box(c, 18, 56, 72, 134, 15, (130, 220, 190, 255))
    box(c, 24, 76, 66, 120, 8, WHITE)
    heart(c, 45, 96, 9, (240, 110, 140, 255))
    box(c, 30, 38, 60, 54, 4, WHITE)
    box(c, 16, 12, 70, 40, 10, (255, 180, 90, 255))
    c.polygon([(60, 38), (74, 40), (70, 70), (58, 62)], (240, 150, 70, 255))
    box(c, 4, 16, 22, 28, 5, (240, 150, 70, 255))
    c.save(out("level4/shower.png"))


def close_ups():
    # The vase's card: the wall and the painted table seen close.
    w, h = VASE_CARD
    c = Canvas(w, h)
    box(c, 0, 0, w, h, 30, DARK)
    box(c, 7, 7, w - 7, h - 7, 24, WHITE)
    fill(c, 14, 14, w - 14, h - 170, WALL)
    for x in range(14, w - 14, 48):
        fill(c, x, 14, x + 24, h - 170, WALL_STRIPE)
    fill(c, 14, 14, w - 14, 40, WALL)
    for y in range(h - 170, h - 14):
        for x in range(14, w - 14):
            a, b = (x // 28) % 2, (y // 20) % 2
            c.pixels[y * w + x] = list(PAINT if a and b else (248, 160, 170, 255) if a or b else PAINT_LIGHT)
    fill(c, 14, h - 172, w - 14, h - 168, (220, 120, 130, 255))
    # Bunting across the wall.
    flags = (RED, YELLOW, (120, 170, 230, 255), GREEN, PINK, ORANGE)
    for k, x in enumerate(range(40, w - 40, 50)):
        sag = 20 * math.sin(math.pi * (x - 40) / (w - 80))
        c.polygon([(x, 40 + sag), (x + 40, 40 + sag), (x + 20, 80 + sag)], flags[k % len(flags)])
    string = [(x, 40 + 20 * math.sin(math.pi * (x - 40) / (w - 80))) for x in range(30, w - 20, 10)]
    for (xa, ya), (xb, yb) in zip(string, string[1:]):
        c.line(xa, ya, xb, yb, 2, WOOD_DARK)
    c.save(out("level4/vaseCard.png"))
    v = Canvas(*ZOOM_VASE)
    vw, vh = ZOOM_VASE
    oval(v, vw / 2, 100, 62, 70, (90, 150, 230, 255))
    box(v, vw / 2 - 32, 14, vw / 2 + 32, 60, 14, (90, 150, 230, 255))
    oval(v, vw / 2, 16, 40, 12, (70, 120, 200, 255))
    oval(v, vw / 2, 16, 32, 8, (40, 80, 150, 255))
    oval(v, vw / 2, 168, 40, 10, (70, 120, 200, 255))
    for x, col in ((vw / 2 - 26, WHITE), (vw / 2, YELLOW), (vw / 2 + 26, WHITE)):
        heart(v, x, 104, 9, col)
    v.line(vw / 2 - 40, 70, vw / 2 - 46, 120, 7, (160, 200, 250, 255))
    v.save(out("level4/zoomVase.png"))
    for k, (petal, middle) in enumerate(((PINK, YELLOW), (YELLOW, ORANGE), (PURPLE, YELLOW)), 1):
        f = Canvas(*FLOWER)
        fw, fh = FLOWER
        f.line(4, fh / 2 + 4, fw - 34, fh / 2, 5, (60, 150, 60, 255))
        oval(f, 50, fh / 2 - 9, 16, 7, GREEN)
        oval(f, 80, fh / 2 + 11, 16, 7, GREEN)
        flower_head(f, fw - 30, fh / 2, 17, petal, middle)
        f.save(out("level4/flower%d.png" % k))
    # The puzzle's card, with a wooden tray under the picture.
    w, h = PUZZLE_CARD
    c = Canvas(w, h)
    box(c, 0, 0, w, h, 30, DARK)
    box(c, 7, 7, w - 7, h - 7, 24, WHITE)
    fill(c, 14, 14, w - 14, h - 110, WALL)
    for x in range(14, w - 14, 48):
        fill(c, x, 14, x + 24, h - 110, WALL_STRIPE)
    box(c, 18, h - 112, w - 18, h - 98, 7, WOOD_DARK)
    box(c, 22, h - 102, w - 22, h - 22, 14, WOOD)
    fill(c, 30, h - 102, w - 30, h - 96, (236, 190, 140, 255))
    c.save(out("level4/puzzleCard.png"))
    f = Canvas(CELL * 3 + 28, CELL * 3 + 28)
    box(f, 0, 0, f.width, f.height, 12, WOOD_DARK)
    box(f, 6, 6, f.width - 6, f.height - 6, 9, GOLD)
    box(f, 11, 11, f.width - 11, f.height - 11, 4, (200, 150, 60, 255))
    f.save(out("level4/puzzleFrame.png"))
    t = Canvas(40, 40)
    star(t, 20, 20, 19, 8, (255, 236, 120, 255))
    star(t, 20, 20, 10, 4, WHITE)
    t.save(out("level4/twinkle.png"))


def tools():
    paint_brush(PAINT, (255, 170, 180, 255)).save(out("level4/brush1.png"))


def particle_dots():
    water_drop().save(out("particles/diningDrop.png"))


if __name__ == "__main__":
    background()
    curtains()
    clock()
    mirror()
    puzzle_pictures()
    cobweb()
    table()
    vases()
    toys()
    plates()
    tub()
    bowl_and_towel()
    shower()
    close_ups()
    tools()
    particle_dots()
