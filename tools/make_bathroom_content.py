# SPDX-License-Identifier: MIT
"""Draws the bathroom's pictures: the room (walls, floor, window, shelf), the tile panel, the bath
mat and the mirror with their six looks each and thumbnails, the washbasin, the bathtub, the
toilet and its crack, the dirt, the spider in its web, the laundry basket, the four loose
things, the tools, the two close-ups (sink and toilet) with their dirt and foam, the panel
icons, the category buttons, the grid panel and the water and paint particle dots.
The girls, the puddle, the dust, the kitchen's tools, buttons, bar and arrows are shared.

Run from the repository root: python3 tools/make_bathroom_content.py
Canvases are y down; the constants give scene points (y up) where a picture meets the room.
tools/make_bathroom_scenes.py takes its layout from the constants of this file.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (BLUE, DARK, DARK_GREEN, GOLD, GREEN, INK, LIGHT_BLUE, METAL, METAL_DARK, ORANGE,  # noqa: E402
                 PINK, PURPLE, RED, TOUCH_SIDE, WHITE, WOOD, WOOD_DARK, YELLOW, at_least, box,
                 category_buttons, centred, disc, fill, fit, heart, out, oval, paint_brush, paste,
                 shrink, smile, sponge, star, water_drop, y_of)

# ---- Colours of the room

WALL, WALL_STRIPE = (226, 240, 252, 255), (214, 232, 250, 255)
TILE, TILE_DARK, GROUT = (170, 222, 224, 255), (118, 190, 198, 255), (236, 248, 250, 255)
FLOOR_A, FLOOR_B = (236, 226, 248, 255), (250, 246, 255, 255)
PORCELAIN, PORCELAIN_SHADE = (252, 253, 255, 255), (222, 232, 244, 255)
EDGE = (150, 178, 205, 255)          # the outline of the white fixtures
GLASS, GLASS_SHINE = (196, 228, 248, 255), (236, 248, 255, 255)
WATER = (120, 190, 245, 255)
GRIME = (150, 128, 100, 210)
GRIME_DARK = (118, 100, 80, 220)

# ---- Layout (scene points, y up). The scene tool imports these.

WALL_PANEL = (960, 200)              # "wall": the tile panel, anchor (0, 0) at (0, 170)
WALL_AT = (0, 170)
MAT = (210, 62)                      # "floor": the bath mat
MAT_AT = (700, 112)
MIRROR = (150, 190)                  # "mirror"; its glass is an oval around the picture's centre
MIRROR_AT = (124, 432)
GLASS_R = (58, 78)
BASIN, BASIN_AT = (160, 175), (124, 237)
TUB, TUB_AT = (280, 200), (716, 250)
TOILET, TOILET_AT = (150, 300), (472, 280)
CRACK_AT = (472, 389)                # on the toilet's tank
SPIDER, SPIDER_AT = (150, 150), (290, 550)
BASKET = (140, 100)
# Close-ups: one card for both; the sink's card centre, the toilet's 227.38 points right of it.
CARD = (410, 490)
SINK_CARD_AT = (208, 320)
TOILET_CARD_AT = (435.38, 320)
SINK_ZOOM = (360, 280)
SINK_BOWL = (180, 150)               # canvas point of the basin's middle, at the hint (198, 327)
SINK_SPOUT = (222, 92)               # canvas point where the tap's water leaves
TOILET_ZOOM = (320, 344)
TOILET_BOWL = (160, 230)             # canvas point of the bowl's middle, at the hint (430, 299)
TOILET_RIM = (160, 196)              # canvas point where the rinse water runs in
CLEANER = (110, 190)
# The close-ups' tools rest at these scales (tools/make_bathroom_scenes.py); their pictures get
# the clear margin that makes them TOUCH_SIDE points at that scale.
ZOOM_SCALES = {"cleaner": 0.482, "sponge2": 0.3842, "brush": 0.4395}


def zoom_side(name):
    return math.ceil(TOUCH_SIDE / ZOOM_SCALES[name])


NOZZLE = (104 + (max(CLEANER[0], zoom_side("cleaner")) - CLEANER[0]) // 2, 33)  # the spray's nozzle
GRID = (110, 300)


def crop(src, x0, y0, x1, y1):
    dst = Canvas(x1 - x0, y1 - y0)
    for y in range(y0, y1):
        dst.pixels[(y - y0) * dst.width:(y - y0 + 1) * dst.width] = [
            list(p) for p in src.pixels[y * src.width + x0:y * src.width + x1]]
    return dst


def thumbnail(pic, width=80, height=70):
    """A grid picture: the picture fitted on a white card."""
    card = Canvas(width, height)
    box(card, 0, 0, width, height, 12, WHITE)
    s = min((width - 10) / pic.width, (height - 10) / pic.height)
    small = shrink(pic, max(1, round(pic.width * s)), max(1, round(pic.height * s)))
    paste(card, small, (width - small.width) // 2, (height - small.height) // 2)
    return card


def duck(c, cx, cy, s, body=YELLOW):
    """A rubber duck facing right, `s` its body's half width."""
    oval(c, cx, cy, s, s * 0.62, body)
    disc(c, cx + s * 0.55, cy - s * 0.7, s * 0.46, body)
    c.polygon([(cx + s * 0.92, cy - s * 0.78), (cx + s * 1.35, cy - s * 0.68), (cx + s * 0.92, cy - s * 0.52)],
              ORANGE)
    disc(c, cx + s * 0.66, cy - s * 0.8, max(1.2, s * 0.1), INK)
    oval(c, cx - s * 0.15, cy - s * 0.08, s * 0.45, s * 0.25, (255, 235, 130, 255))


def fish(c, cx, cy, s, body, tail):
    oval(c, cx, cy, s, s * 0.6, body)
    c.polygon([(cx - s * 0.8, cy), (cx - s * 1.5, cy - s * 0.6), (cx - s * 1.5, cy + s * 0.6)], tail)
    disc(c, cx + s * 0.45, cy - s * 0.12, max(1.2, s * 0.14), INK)


def flower(c, cx, cy, r, petal, middle):
    for i in range(5):
        a = i * 2 * math.pi / 5 - math.pi / 2
        disc(c, cx + r * math.cos(a), cy + r * math.sin(a), r * 0.72, petal)
    disc(c, cx, cy, r * 0.62, middle)


def bubble(c, cx, cy, r, alpha=255):
    c.ring(cx, cy, r, max(1.5, r * 0.18), (255, 255, 255, alpha))
    disc(c, cx - r * 0.35, cy - r * 0.35, r * 0.25, (255, 255, 255, alpha))


# ---- The room

def background():
    """Upper wall, ceiling trim, floor, window, lamp, shelf and towel rail; the tile panel, the
    fixtures and the mat are pictures of their own above it."""
    c = Canvas(960, 640)
    y = y_of
    fill(c, 0, 0, 960, y(170), WALL)
    for x in range(0, 960, 48):
        fill(c, x, 0, x + 24, y(170), WALL_STRIPE)
    fill(c, 0, 0, 960, y(622), (250, 250, 255, 255))
    fill(c, 0, y(622), 960, y(617), (196, 212, 236, 255))
    for row, v in enumerate(range(0, 170, 34)):
        for col, x in enumerate(range(0, 960, 80)):
            fill(c, x, y(v + 34), x + 80, y(v), FLOOR_A if (row + col) % 2 else FLOOR_B)
    fill(c, 0, y(170), 960, y(160), (200, 190, 225, 255))
    window(c)
    # A round lamp above the mirror.
    fill(c, 118, y(600), 130, y(585), METAL_DARK)
    oval(c, 124, y(572), 30, 22, (255, 214, 100, 255), rows=(0, y(572)))
    box(c, 92, y(574), 156, y(566), 4, (255, 214, 100, 255))
    oval(c, 124, y(566), 16, 5, (255, 248, 200, 255))
    # The shelf over the tub with two bottles and a cup (the little basket is "basket_0").
    box(c, 655, y(414), 830, y(402), 4, WOOD_DARK)
    for x0 in (668, 808):
        c.polygon([(x0, y(402)), (x0 + 12, y(402)), (x0 + 6, y(388))], WOOD_DARK)
    box(c, 668, y(456), 690, y(414), 6, PINK)
    box(c, 672, y(466), 686, y(454), 3, (230, 90, 140, 255))
    fill(c, 671, y(440), 687, y(428), WHITE)
    box(c, 696, y(446), 716, y(414), 6, LIGHT_BLUE)
    box(c, 700, y(454), 712, y(445), 3, BLUE)
    heart(c, 706, y(430), 4, WHITE)
    box(c, 724, y(442), 748, y(414), 5, (255, 210, 120, 255))
    for i, col in enumerate((RED, GREEN)):
        c.line(730 + i * 10, y(442), 728 + i * 14, y(470), 4, col)
    # The towel rail beside the window (the towel is "towel").
    fill(c, 572, y(458), 658, y(452), METAL_DARK)
    for x in (574, 656):
        box(c, x - 5, y(464), x + 5, y(446), 3, METAL_DARK)
    c.save(out("level3/bg.png"))


def window(c):
    y = y_of
    box(c, 400, y(600), 544, y(446), 10, (160, 186, 220, 255))
    box(c, 405, y(595), 539, y(451), 7, WHITE)
    for x0, x1 in ((413, 468), (476, 531)):
        for top, bottom in ((587, 527), (520, 459)):
            fill(c, x0, y(top), x1, y(bottom), (176, 218, 250, 255))
    disc(c, 508, y(560), 14, YELLOW)
    for cx, cy, r in ((430, 500, 10), (444, 505, 13), (458, 499, 9), (497, 484, 8), (508, 488, 10)):
        disc(c, cx, y(cy), r, WHITE)
    box(c, 392, y(452), 552, y(440), 5, (250, 250, 255, 255))
    fill(c, 396, y(441), 548, y(438), (196, 212, 236, 255))
    # A little cactus in a pot on the sill.
    box(c, 414, y(484), 428, y(452), 7, GREEN)
    box(c, 405, y(474), 413, y(460), 4, GREEN)
    c.polygon([(406, y(462)), (436, y(462)), (432, y(452) + 1), (410, y(452) + 1)], ORANGE)
    disc(c, 421, y(486), 4, PINK)


def tiles(c, base, grout, size=40, top=None, alt=None):
    """Square tiles with grout lines; `alt` colours every other tile, `top` is a border row."""
    fill(c, 0, 0, c.width, c.height, grout)
    for row, v in enumerate(range(14, c.height, size)):
        for col, x in enumerate(range(0, c.width, size)):
            colour = alt if alt and (row + col) % 2 else base
            fill(c, x + 2, v + 2, x + size - 1, min(c.height - 6, v + size - 1), colour)
    if top:
        fill(c, 0, 0, c.width, 14, top)
        fill(c, 0, 0, c.width, 4, GROUT)
    fill(c, 0, c.height - 6, c.width, c.height, top or TILE_DARK)


def tile_cells(c, size=40):
    """The tiles' middles, row by row, as canvas points."""
    return [[(x + size / 2, v + size / 2) for x in range(0, c.width, size)]
            for v in range(14, c.height - 20, size)]


def wall_panel():
    c = Canvas(*WALL_PANEL)
    tiles(c, TILE, GROUT, top=TILE_DARK)
    c.save(out("level3/wall.png"))


def wall_looks():
    """Six tile panels: pink hearts, blue stars, mint fish, yellow ducks, lilac flowers, rainbow."""
    looks = []
    c = Canvas(*WALL_PANEL)
    tiles(c, (255, 205, 222, 255), WHITE, top=(236, 130, 170, 255), alt=(255, 226, 236, 255))
    for r, row in enumerate(tile_cells(c)):
        for k, (x, v) in enumerate(row):
            if (r + k) % 2 == 0:
                heart(c, x, v, 7, (240, 100, 140, 255))
    looks.append(c)
    c = Canvas(*WALL_PANEL)
    tiles(c, (176, 214, 250, 255), WHITE, top=(80, 140, 220, 255))
    for r, row in enumerate(tile_cells(c)):
        for k, (x, v) in enumerate(row):
            if (r + k) % 2 == 0:
                star(c, x, v + 1, 12, 5, WHITE)
            else:
                disc(c, x, v, 3, YELLOW)
    looks.append(c)
    c = Canvas(*WALL_PANEL)
    tiles(c, (196, 240, 214, 255), WHITE, top=(90, 180, 140, 255))
    for r, row in enumerate(tile_cells(c)):
        for k, (x, v) in enumerate(row):
            if k % 3 == r % 3:
                fish(c, x + 3, v, 10, ORANGE, (255, 190, 90, 255))
            elif k % 3 == (r + 1) % 3:
                bubble(c, x, v, 6)
    looks.append(c)
    c = Canvas(*WALL_PANEL)
    tiles(c, (255, 238, 168, 255), WHITE, top=(240, 180, 60, 255), alt=(255, 246, 204, 255))
    for r, row in enumerate(tile_cells(c)):
        for k, (x, v) in enumerate(row):
            if (r + k) % 2 == 0:
                duck(c, x - 2, v + 4, 10)
    looks.append(c)
    c = Canvas(*WALL_PANEL)
    tiles(c, (228, 210, 250, 255), WHITE, top=(160, 120, 220, 255))
    for r, row in enumerate(tile_cells(c)):
        for k, (x, v) in enumerate(row):
            if (r + k) % 2 == 0:
                flower(c, x, v, 7, WHITE, (255, 200, 80, 255))
    looks.append(c)
    c = Canvas(*WALL_PANEL)
    bands = [RED, ORANGE, YELLOW, GREEN, (90, 170, 240, 255), PURPLE]
    fill(c, 0, 0, c.width, c.height, WHITE)
    for i, col in enumerate(bands):
        fill(c, 0, 14 + i * 30, c.width, 14 + i * 30 + 30, tuple(int(col[j] * 0.55 + 255 * 0.45) for j in range(3)) + (255,))
    fill(c, 0, 0, c.width, 14, (150, 120, 210, 255))
    fill(c, 0, 0, c.width, 4, WHITE)
    fill(c, 0, c.height - 6, c.width, c.height, (150, 120, 210, 255))
    for x in range(0, c.width, 40):
        fill(c, x, 14, x + 2, c.height - 6, (255, 255, 255, 160))
    for k in range(24):
        bubble(c, 20 + k * 40 + (k % 2) * 8, 40 + (k * 47) % 130, 7 + k % 3 * 3)
    looks.append(c)
    return looks


def mat(body, edge, pattern=None):
    c = Canvas(*MAT)
    w, h = MAT
    for x in list(range(2, 12, 4)) + list(range(w - 12, w - 2, 4)):
        fill(c, x, 8, x + 2, h - 8, edge)
    box(c, 8, 4, w - 8, h - 4, 16, edge)
    box(c, 12, 8, w - 12, h - 8, 13, body)
    if pattern:
        pattern(c)
    return c


def mat_plain():
    mat((236, 238, 244, 255), (200, 204, 220, 255),
        lambda c: fill(c, 24, 29, MAT[0] - 24, 33, (214, 218, 232, 255))).save(out("level3/mat.png"))


def mat_looks():
    w = MAT[0]

    def hearts(c):
        for k, x in enumerate(range(36, w - 20, 30)):
            heart(c, x, 31 + (4 if k % 2 else -4), 7, WHITE)

    def waves(c):
        for k, x in enumerate(range(40, w - 30, 44)):
            fish(c, x, 31, 9, YELLOW if k % 2 else ORANGE, WHITE)
            bubble(c, x + 22, 22 + (k % 2) * 16, 4)

    def ducks(c):
        for x in range(45, w - 30, 50):
            duck(c, x, 34, 11)

    def rainbow(c):
        for i, col in enumerate((RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE)):
            fill(c, 24 + i * 27, 12, 24 + i * 27 + 27, MAT[1] - 12, col)

    def dots(c):
        for k, x in enumerate(range(30, w - 20, 22)):
            disc(c, x, 22 if k % 2 else 40, 5, WHITE)

    def stars(c):
        for k, x in enumerate(range(34, w - 20, 34)):
            star(c, x, 31 + (5 if k % 2 else -5), 10, 4, YELLOW)

    return [mat((255, 160, 190, 255), (230, 110, 150, 255), hearts),
            mat((120, 190, 245, 255), (70, 140, 220, 255), waves),
            mat((255, 236, 150, 255), (240, 190, 70, 255), ducks),
            mat(WHITE, (190, 170, 230, 255), rainbow),
            mat((130, 210, 120, 255), (70, 160, 80, 255), dots),
            mat((180, 140, 230, 255), (130, 90, 200, 255), stars)]


def mirror(frame=None, trim=None, beads=None):
    """The mirror: the same glass in every look, so its smudges fit all of them."""
    c = Canvas(*MIRROR)
    cx, cy = MIRROR[0] / 2, MIRROR[1] / 2
    oval(c, cx, cy, 74, 94, trim or METAL_DARK)
    oval(c, cx, cy, 70, 90, frame or METAL)
    if beads:
        beads(c, cx, cy)
    oval(c, cx, cy, GLASS_R[0] + 3, GLASS_R[1] + 3, trim or METAL_DARK)
    oval(c, cx, cy, GLASS_R[0], GLASS_R[1], GLASS)
    for k, (dx, length) in enumerate(((-22, 58), (-4, 36))):
        c.line(cx + dx - 14, cy + 10 + k * 8, cx + dx + 14, cy - length + 10 + k * 8, 7, GLASS_SHINE)
    return c


def around(n, rx, ry):
    """n points on the frame's middle line."""
    return [(rx * math.cos(2 * math.pi * i / n - math.pi / 2), ry * math.sin(2 * math.pi * i / n - math.pi / 2))
            for i in range(n)]


def mirror_plain():
    mirror().save(out("level3/mirror.png"))


def mirror_looks():
    def hearts(c, cx, cy):
        for dx, dy in around(12, 66, 86):
            heart(c, cx + dx, cy + dy, 6, RED)

    def beads(c, cx, cy):
        for dx, dy in around(18, 66, 86):
            disc(c, cx + dx, cy + dy, 4, (255, 245, 190, 255))

    def flowers(c, cx, cy):
        for k, (dx, dy) in enumerate(around(10, 66, 86)):
            flower(c, cx + dx, cy + dy, 6, PINK if k % 2 else WHITE, YELLOW)

    def stars(c, cx, cy):
        for dx, dy in around(10, 66, 86):
            star(c, cx + dx, cy + dy + 1, 9, 4, YELLOW)

    def shells(c, cx, cy):
        for k, (dx, dy) in enumerate(around(12, 66, 86)):
            if k % 2:
                bubble(c, cx + dx, cy + dy, 5)
            else:
                disc(c, cx + dx, cy + dy, 5, (255, 200, 180, 255))
                c.ring(cx + dx, cy + dy, 5, 1.5, (230, 140, 120, 255))

    def rainbow(c, cx, cy):
        for i, col in enumerate((RED, ORANGE, YELLOW, GREEN, BLUE, PURPLE)):
            oval(c, cx, cy, 70 - i * 2, 90 - i * 2, col)

    return [mirror((255, 170, 200, 255), (220, 100, 150, 255), hearts),
            mirror(GOLD, (200, 140, 30, 255), beads),
            mirror((140, 210, 120, 255), DARK_GREEN, flowers),
            mirror((110, 160, 235, 255), (60, 100, 190, 255), stars),
            mirror((150, 225, 220, 255), (70, 160, 170, 255), shells),
            mirror(WHITE, PURPLE, rainbow)]


def decoration():
    sets = [wall_looks(), mat_looks(), mirror_looks()]
    firsts = []
    for cat, pics in enumerate(sets):
        for n, pic in enumerate(pics, 1):
            pic.save(out("level3/item_%d/%d.png" % (cat, n)))
            # A strip of wall shows too little in a small card: its left quarter stands for it.
            shown = crop(pic, 0, 0, 240, pic.height) if cat == 0 else pic
            thumbnail(shown).save(out("level3/item_%d/small/%d.png" % (cat, n)))
            if n == 1:
                # The round button shows the mat's end, big enough to see its pattern.
                firsts.append(crop(pic, 0, 0, 124, pic.height) if cat == 1 else shown)
    return firsts


def grid_panel():
    c = Canvas(*GRID)
    box(c, 0, 0, GRID[0], GRID[1], 16, (90, 160, 200, 255))
    box(c, 5, 5, GRID[0] - 5, GRID[1] - 5, 12, (230, 246, 252, 255))
    c.save(out("level3/gridPanel.png"))


# ---- Fixtures

def basin():
    """The room's washbasin on its pedestal, its tap at the back."""
    c = Canvas(*BASIN)
    w = BASIN[0]
    box(c, 72, 6, 88, 34, 5, METAL_DARK)
    box(c, 62, 4, 98, 14, 5, METAL)
    box(c, 54, 70, 106, 166, 14, EDGE)
    box(c, 57, 70, 103, 163, 12, PORCELAIN)
    fill(c, 90, 74, 100, 160, PORCELAIN_SHADE)
    box(c, 40, 152, 120, 175, 9, EDGE)
    box(c, 43, 155, 117, 172, 7, PORCELAIN)
    oval(c, w / 2, 56, 76, 34, EDGE)
    oval(c, w / 2, 56, 73, 31, PORCELAIN)
    fill(c, 4, 28, w - 4, 48, EDGE)
    box(c, 3, 26, w - 3, 50, 10, EDGE)
    box(c, 6, 29, w - 6, 47, 8, PORCELAIN)
    fill(c, 12, 42, w - 12, 45, PORCELAIN_SHADE)
    disc(c, 56, 22, 6, RED)
    disc(c, 104, 22, 6, BLUE)
    c.save(out("level3/basin.png"))


def tub():
    """A footed bathtub; its grime lies just under the rim at (718, 279), a duck sits on it."""
    c = Canvas(*TUB)
    w, h = TUB
    for x in (58, w - 58):
        oval(c, x, h - 14, 18, 14, (230, 170, 50, 255))
        oval(c, x, h - 18, 12, 9, GOLD)
    box(c, 18, 30, w - 18, h - 18, 62, EDGE)
    box(c, 21, 30, w - 21, h - 21, 59, PORCELAIN)
    oval(c, w / 2, h - 60, 100, 18, PORCELAIN_SHADE)
    box(c, 4, 30, w - 4, 54, 12, EDGE)
    box(c, 7, 33, w - 7, 51, 9, PORCELAIN)
    fill(c, 14, 46, w - 14, 49, PORCELAIN_SHADE)
    # The tap on the left end.
    box(c, 40, 12, 52, 34, 4, METAL_DARK)
    box(c, 34, 6, 74, 16, 5, METAL)
    box(c, 66, 6, 76, 24, 4, METAL)
    disc(c, 30, 10, 6, BLUE)
    duck(c, w - 62, 18, 14)
    c.save(out("level3/tub.png"))


def toilet():
    """The room's toilet, its lid down; the crack is on the tank, CRACK_AT in the scene."""
    c = Canvas(*TOILET)
    w = TOILET[0]
    m = w / 2
    lid = (190, 225, 250, 255)
    box(c, 25, 8, w - 25, 112, 14, EDGE)
    box(c, 28, 11, w - 28, 109, 11, PORCELAIN)
    fill(c, 34, 92, w - 34, 98, PORCELAIN_SHADE)
    box(c, 20, 2, w - 20, 18, 7, EDGE)
    box(c, 23, 4, w - 23, 15, 5, PORCELAIN)
    box(c, 64, 0, 86, 6, 3, METAL)
    # The foot, then the bowl's round front, then the lid on top.
    box(c, 44, 214, w - 44, 288, 12, EDGE)
    box(c, 47, 214, w - 47, 285, 10, PORCELAIN)
    fill(c, w - 66, 220, w - 54, 280, PORCELAIN_SHADE)
    box(c, 32, 278, w - 32, 300, 10, EDGE)
    box(c, 35, 281, w - 35, 297, 8, PORCELAIN)
    oval(c, m, 136, 70, 100, EDGE, rows=(136, 240))
    oval(c, m, 136, 67, 97, PORCELAIN, rows=(136, 240))
    oval(c, m + 26, 170, 18, 40, PORCELAIN_SHADE)
    oval(c, m, 134, 71, 20, EDGE)
    oval(c, m, 132, 68, 17, lid)
    oval(c, m, 128, 50, 8, (215, 238, 255, 255))
    c.save(out("level3/comode.png"))


def crack():
    c = Canvas(64, 44)
    ink = (70, 60, 70, 255)
    pts = [(4, 24), (16, 16), (26, 26), (38, 12), (48, 22), (60, 14)]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        c.line(xa, ya, xb, yb, 4, ink)
    c.line(26, 26, 30, 40, 3, ink)
    c.line(38, 12, 36, 3, 2.5, ink)
    c.save(out("level3/crack.png"))


# ---- Dirt and the spider

def smudges(size, spots, name, colour=GRIME, dark=GRIME_DARK):
    c = Canvas(*size)
    for cx, cy, rx, ry in spots:
        oval(c, cx, cy, rx, ry, colour)
        oval(c, cx - rx * 0.25, cy - ry * 0.15, rx * 0.45, ry * 0.45, dark)
    c.save(out(name))
    return c


def dirt():
    smudges((150, 56), [(30, 24, 26, 14), (74, 30, 34, 18), (120, 24, 24, 14), (96, 44, 12, 8), (46, 44, 10, 7)],
            "level3/dustTub.png")
    # Fog and finger marks on the mirror's glass.
    c = Canvas(GLASS_R[0] * 2, GLASS_R[1] * 2)
    fog = (170, 172, 180, 200)
    for cx, cy, rx, ry in ((40, 46, 30, 26), (78, 70, 34, 30), (50, 110, 30, 24), (86, 124, 22, 20)):
        oval(c, cx, cy, rx, ry, fog)
    for cx, cy in ((36, 40), (48, 34), (86, 96), (74, 108), (60, 128)):
        oval(c, cx, cy, 6, 8, (130, 125, 130, 220))
    c.save(out("level3/dustMirror.png"))


def spider():
    """The web hangs from the ceiling trim; a friendly spider dangles from its middle."""
    c = Canvas(*SPIDER)
    web = (140, 140, 165, 230)
    cx, cy = 75, 50
    spokes = [(cx + 70 * math.cos(a), cy + 52 * math.sin(a))
              for a in [math.pi * k / 6 for k in range(-6, 1)] + [math.pi * 0.2, math.pi * 0.5, math.pi * 0.8]]
    for x, v in spokes:
        c.line(cx, cy, x, max(1, v), 2, web)
    for ring in (0.3, 0.55, 0.8):
        pts = [(cx + (x - cx) * ring, cy + (max(1, v) - cy) * ring) for x, v in spokes]
        order = sorted(pts, key=lambda p: math.atan2(p[1] - cy, p[0] - cx))
        for (xa, ya), (xb, yb) in zip(order, order[1:] + order[:1]):
            c.line(xa, ya, xb, yb, 1.6, web)
    c.line(cx, cy, cx, 104, 2, web)
    body, legs = (90, 70, 120, 255), (70, 50, 100, 255)
    for side in (-1, 1):
        for k, (dx, dy) in enumerate(((26, -12), (30, 0), (28, 12), (22, 22))):
            kx, ky = cx + side * 14, 122 + k * 4 - 6
            knee = (cx + side * (dx - 4), ky + dy - 12)
            c.line(kx, ky, knee[0], knee[1], 3, legs)
            c.line(knee[0], knee[1], cx + side * dx, ky + dy, 3, legs)
    oval(c, cx, 126, 18, 16, body)
    disc(c, cx, 108, 11, body)
    for dx in (-6, 6):
        disc(c, cx + dx, 106, 5, WHITE)
        disc(c, cx + dx + 1, 107, 2.4, INK)
    smile(c, cx, 108, 6, 2, (255, 170, 190, 255))
    disc(c, cx - 11, 112, 3, (255, 160, 190, 200))
    disc(c, cx + 11, 112, 3, (255, 160, 190, 200))
    c.save(out("level3/spider.png"))


# ---- The basket, the loose things and the small decorations

def basket_pictures():
    lilac, lilac_dark = (200, 170, 240, 255), (150, 115, 210, 255)
    front = Canvas(*BASKET)
    front.polygon([(8, 22), (132, 22), (118, 98), (22, 98)], lilac)
    for row, v in enumerate((38, 56, 74)):
        for x in range(30 + (row % 2) * 12, 112, 24):
            box(front, x, v, x + 14, v + 9, 4, lilac_dark)
    box(front, 0, 12, 140, 28, 8, lilac_dark)
    fill(front, 8, 16, 132, 19, (220, 200, 250, 255))
    front.save(out("level3/basket.png"))
    back = Canvas(*BASKET)
    oval(back, 70, 22, 66, 12, (120, 90, 180, 255))
    back.save(out("level3/basketBack.png"))
    small = Canvas(64, 42)
    for cx, col in ((22, PINK), (42, LIGHT_BLUE)):
        oval(small, cx, 14, 12, 9, col)
    small.polygon([(2, 16), (62, 16), (56, 40), (8, 40)], WOOD)
    for v in (22, 30):
        small.line(5, v, 59, v, 2, WOOD_DARK)
    box(small, 0, 13, 64, 20, 3, WOOD_DARK)
    small.save(out("level3/smallBasket.png"))
    towel = Canvas(70, 100)
    box(towel, 4, 4, 66, 96, 8, (255, 170, 190, 255))
    for v in (66, 78):
        fill(towel, 6, v, 64, v + 5, WHITE)
    box(towel, 2, 2, 68, 16, 6, (240, 120, 160, 255))
    towel.save(out("level3/towel.png"))
    return front


def items():
    made = {}
    c = Canvas(60, 56)
    duck(c, 28, 36, 20)
    made["item1"] = c
    c = Canvas(46, 72)
    box(c, 6, 20, 40, 70, 10, (120, 200, 240, 255))
    box(c, 14, 8, 32, 22, 3, WHITE)
    box(c, 10, 2, 26, 10, 3, (255, 120, 150, 255))
    box(c, 11, 34, 35, 56, 5, WHITE)
    bubble(c, 19, 44, 5)
    c.ring(19, 44, 5, 1.6, (120, 200, 240, 255))
    disc(c, 29, 48, 3, PINK)
    made["item2"] = c
    c = Canvas(78, 60)
    c.polygon([(4, 36), (74, 36), (62, 56), (14, 56)], RED)
    fill(c, 10, 40, 68, 44, WHITE)
    c.line(38, 36, 38, 4, 3, WOOD_DARK)
    c.polygon([(41, 6), (41, 32), (66, 32)], YELLOW)
    c.polygon([(35, 10), (35, 32), (16, 32)], WHITE)
    made["item3"] = c
    c = Canvas(80, 44)
    oval(c, 40, 30, 36, 12, (200, 120, 200, 255))
    oval(c, 40, 28, 32, 9, (255, 200, 240, 255))
    c.shape(lambda x, v: ((x - 52) / 24) ** 2 + ((v - 26) / 20) ** 2 <= 1 and v <= 28, (28, 6, 76, 28),
            (230, 140, 220, 255))
    disc(c, 60, 14, 7, WHITE)
    disc(c, 60, 14, 3, YELLOW)
    made["item4"] = c
    for name, canvas in made.items():
        at_least(canvas).save(out("level3/%s.png" % name))
    return made


# ---- Tools

def spider_brush():
    c = Canvas(90, 160)
    box(c, 40, 56, 50, 156, 5, WOOD)
    box(c, 36, 54, 54, 68, 4, METAL_DARK)
    for k in range(10):
        a = math.pi * (0.1 + 0.8 * k / 9) + math.pi
        disc(c, 45 + 30 * math.cos(a), 44 + 30 * math.sin(a), 14, (190, 130, 230, 255))
    disc(c, 45, 34, 24, (210, 160, 245, 255))
    for k in range(7):
        a = math.pi * (0.15 + 0.7 * k / 6) + math.pi
        disc(c, 45 + 24 * math.cos(a), 38 + 24 * math.sin(a), 7, (235, 210, 255, 255))
    c.save(out("level3/brushSpider.png"))
    return c


def cleaner():
    """A spray bottle, its nozzle to the right: turned 65 degrees it sprays down and right."""
    c = Canvas(*CLEANER)
    box(c, 16, 72, 94, 188, 20, (60, 140, 210, 255))
    box(c, 20, 76, 90, 184, 17, (120, 200, 245, 255))
    box(c, 24, 120, 86, 170, 10, (200, 235, 255, 255))
    box(c, 28, 104, 82, 150, 8, WHITE)
    star(c, 55, 127, 16, 7, YELLOW)
    box(c, 38, 54, 72, 76, 4, WHITE)
    c.polygon([(70, 40), (84, 40), (80, 76), (70, 72)], ORANGE)
    box(c, 24, 20, 92, 52, 12, ORANGE)
    box(c, 86, 27, 106, 39, 5, (230, 110, 40, 255))
    box(c, 30, 26, 60, 34, 4, (255, 190, 120, 255))
    at_least(c, zoom_side("cleaner")).save(out("level3/cleaner.png"))
    return c


def bath_sponge():
    c = Canvas(180, 120)
    box(c, 6, 40, 174, 114, 22, (240, 110, 160, 255))
    box(c, 10, 44, 170, 110, 19, (255, 160, 195, 255))
    box(c, 6, 8, 174, 48, 16, (80, 180, 120, 255))
    box(c, 10, 12, 170, 44, 13, (120, 210, 150, 255))
    for cx, cy, r in ((36, 70, 7), (70, 92, 6), (104, 66, 8), (140, 90, 6), (150, 62, 5), (56, 60, 4), (118, 98, 4)):
        disc(c, cx, cy, r, (240, 110, 160, 255))
    at_least(c, zoom_side("sponge2")).save(out("level3/sponge2.png"))
    return c


def scrub_brush():
    c = Canvas(200, 110)
    for x in range(14, 146, 7):
        c.line(x, 60, x - 3, 104, 4, (255, 236, 160, 255))
    box(c, 4, 32, 156, 66, 16, (60, 120, 210, 255))
    box(c, 8, 36, 152, 62, 13, (90, 160, 240, 255))
    c.line(140, 40, 186, 14, 16, (60, 120, 210, 255))
    disc(c, 186, 14, 12, (60, 120, 210, 255))
    disc(c, 186, 14, 7, (150, 200, 250, 255))
    fill(c, 20, 44, 140, 48, (160, 205, 250, 255))
    at_least(c, zoom_side("brush")).save(out("level3/brush.png"))
    return c


def white_paint_brush():
    """The shared wall brush dipped in the toilet's white, outlined so it shows on the floor."""
    c = Canvas(44, 130)
    c.polygon([(9, 31), (35, 31), (30, 1), (14, 1)], EDGE)
    paste(c, paint_brush(PORCELAIN, (214, 232, 250, 255)), 0, 0)
    at_least(c).save(out("level3/brush1.png"))


def panel_icons(front, spider_tool):
    icons = {"icon_basket": front, "icon_sponge": sponge(), "icon_brushSpider": spider_tool}
    for name, canvas in icons.items():
        centred(fit(canvas, 56), 60).save(out("level3/%s.png" % name))


# ---- Close-ups

def card():
    c = Canvas(*CARD)
    w, h = CARD
    box(c, 0, 0, w, h, 30, DARK)
    box(c, 7, 7, w - 7, h - 7, 24, WHITE)
    inner = Canvas(w - 26, h - 26)
    tiles(inner, (196, 236, 238, 255), GROUT, size=48)
    fill(inner, 0, inner.height - 104, inner.width, inner.height, (250, 232, 205, 255))
    paste(c, rounded_cut(inner, 18), 13, 13)
    # The tray the close-up's tools lie on.
    box(c, 18, h - 110, w - 18, h - 96, 7, WOOD_DARK)
    box(c, 22, h - 100, w - 22, h - 22, 14, WOOD)
    fill(c, 30, h - 100, w - 30, h - 94, (236, 190, 140, 255))
    c.save(out("level3/zoomCard.png"))


def rounded_cut(src, r):
    """src with its corners cut round (transparent)."""
    w, h = src.width, src.height
    for y in range(h):
        for x in range(w):
            cx = min(max(x + 0.5, r), w - r)
            cy = min(max(y + 0.5, r), h - r)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 > r * r:
                src.pixels[y * w + x] = [0, 0, 0, 0]
    return src


def sink_zoom():
    c = Canvas(*SINK_ZOOM)
    bx, by = SINK_BOWL
    # Basin: its round belly, the rim, the inside and the drain.
    oval(c, bx, by + 40, 150, 86, EDGE)
    oval(c, bx, by + 40, 146, 82, PORCELAIN)
    oval(c, bx, by + 100, 110, 22, PORCELAIN_SHADE, rows=(by + 100, SINK_ZOOM[1]))
    oval(c, bx, by, 172, 88, EDGE)
    oval(c, bx, by, 168, 84, PORCELAIN)
    oval(c, bx, by + 4, 138, 64, EDGE)
    oval(c, bx, by + 4, 135, 61, (214, 230, 244, 255))
    oval(c, bx, by - 6, 124, 48, (232, 242, 250, 255))
    oval(c, bx, by + 26, 16, 8, METAL_DARK)
    oval(c, bx, by + 25, 10, 4, INK)
    # The tap on the rim's back: a column and a bent neck whose end is SINK_SPOUT.
    sx, sy = SINK_SPOUT
    oval(c, bx, 76, 26, 9, METAL_DARK)
    box(c, bx - 11, 20, bx + 11, 76, 6, METAL_DARK)
    box(c, bx - 7, 22, bx + 7, 74, 4, METAL)
    c.shape(lambda x, v: 14 ** 2 <= (x - (bx + 22)) ** 2 + (v - 34) ** 2 <= 28 ** 2 and v <= 34,
            (bx - 8, 4, bx + 52, 34), METAL_DARK)
    c.shape(lambda x, v: 17 ** 2 <= (x - (bx + 22)) ** 2 + (v - 34) ** 2 <= 25 ** 2 and v <= 34,
            (bx - 4, 8, bx + 48, 34), METAL)
    box(c, sx - 8, 32, sx + 8, sy, 5, METAL_DARK)
    box(c, sx - 5, 32, sx + 5, sy - 3, 4, METAL)
    for dx, col in ((-70, RED), (-44, BLUE)):
        oval(c, bx + dx, 74, 14, 6, METAL_DARK)
        box(c, bx + dx - 5, 52, bx + dx + 5, 74, 3, METAL_DARK)
        disc(c, bx + dx, 50, 12, col)
        disc(c, bx + dx - 3, 46, 4, WHITE)
    c.save(out("level3/sinkZoom.png"))


def toilet_zoom():
    c = Canvas(*TOILET_ZOOM)
    w = TOILET_ZOOM[0]
    bx, by = TOILET_BOWL
    lid = (190, 225, 250, 255)
    box(c, 46, 4, w - 46, 118, 16, EDGE)
    box(c, 50, 8, w - 50, 114, 13, PORCELAIN)
    box(c, 40, 0, w - 40, 20, 8, EDGE)
    box(c, 44, 3, w - 44, 17, 6, PORCELAIN)
    disc(c, bx, 10, 9, METAL_DARK)
    disc(c, bx, 10, 6, METAL)
    # The lid, up against the tank.
    oval(c, bx, 108, 104, 76, EDGE)
    oval(c, bx, 108, 100, 72, lid)
    oval(c, bx, 102, 70, 46, (215, 238, 255, 255))
    # The foot, then the seat and the bowl's water.
    box(c, bx - 62, 280, bx + 62, 342, 20, EDGE)
    box(c, bx - 58, 280, bx + 58, 338, 17, PORCELAIN)
    fill(c, bx + 30, 290, bx + 46, 330, PORCELAIN_SHADE)
    oval(c, bx, by + 26, 142, 70, EDGE)
    oval(c, bx, by + 26, 138, 66, PORCELAIN)
    oval(c, bx, by, 150, 80, EDGE)
    oval(c, bx, by, 146, 76, lid)
    oval(c, bx, by + 2, 112, 54, EDGE)
    oval(c, bx, by + 2, 109, 51, PORCELAIN)
    oval(c, bx, by + 14, 84, 36, WATER)
    oval(c, bx - 20, by + 6, 34, 8, (190, 226, 252, 255))
    c.save(out("level3/comodeZoom.png"))


def stains(w, h, spots, drips, name):
    """Limescale on the toilet: pale yellow-green patches and drips, not lumps."""
    c = Canvas(w, h)
    scale_colour, ring = (205, 195, 120, 190), (170, 165, 95, 220)
    for xa, ya, xb, yb in drips:
        c.line(xa, ya, xb, yb, 6, scale_colour)
    for cx, cy, rx, ry in spots:
        oval(c, cx, cy, rx, ry, scale_colour)
        c.shape(lambda x, v, cx=cx, cy=cy, rx=rx, ry=ry:
                0.6 <= ((x - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1, (cx - rx, cy - ry, cx + rx, cy + ry), ring)
        disc(c, cx - rx * 0.3, cy - ry * 0.2, min(rx, ry) * 0.3, (150, 150, 100, 210))
    c.save(out(name))


def zoom_dirt():
    smudges((120, 64), [(34, 30, 28, 18), (78, 36, 34, 20), (100, 16, 14, 10)], "level3/dustSink1.png")
    smudges((110, 60), [(30, 24, 24, 14), (70, 34, 32, 20), (92, 12, 12, 8)], "level3/dustSink2.png",
            (170, 160, 120, 210), (140, 128, 90, 220))
    stains(130, 60, [(30, 30, 22, 14), (76, 26, 30, 16), (110, 40, 14, 10)], [(20, 6, 24, 30), (96, 4, 92, 28)],
           "level3/dustcomode1.png")
    stains(120, 56, [(28, 28, 20, 13), (72, 30, 32, 16), (104, 18, 11, 8)], [(50, 4, 54, 26)],
           "level3/dustcomode2.png")
    foam = Canvas(130, 76)
    for cx, cy, r in ((26, 46, 22), (56, 34, 28), (90, 40, 26), (112, 52, 16), (66, 56, 20), (40, 58, 16)):
        disc(foam, cx, cy, r, (255, 255, 255, 245))
    for cx, cy, r in ((50, 28, 8), (86, 34, 7), (24, 42, 5)):
        disc(foam, cx, cy, r, (230, 240, 252, 255))
    for cx, cy, r in ((100, 14, 8), (20, 14, 6), (72, 8, 5)):
        bubble(foam, cx, cy, r)
        foam.ring(cx, cy, r, 1.4, (170, 205, 235, 255))
    foam.save(out("level3/foam.png"))


# ---- Particle dots

def particle_dots():
    water_drop().save(out("particles/bathDrop.png"))


if __name__ == "__main__":
    background()
    wall_panel()
    mat_plain()
    mirror_plain()
    category_buttons(decoration(), "level3", 48)
    grid_panel()
    basin()
    tub()
    toilet()
    crack()
    dirt()
    spider()
    front_of_basket = basket_pictures()
    items()
    panel_icons(front_of_basket, spider_brush())
    cleaner()
    bath_sponge()
    scrub_brush()
    white_paint_brush()
    card()
    sink_zoom()
    toilet_zoom()
    zoom_dirt()
    particle_dots()
