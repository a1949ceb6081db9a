# SPDX-License-Identifier: MIT
"""Draws the bedroom's pictures: the room with its bed and window, the curtains, the crack, the
cobweb, the painting and its three colour layers, the pencils, the brushes, the pillows (the
bed's torn one, its mended look and six new ones), the zoomed pillow with its tear, stitches and
needle, the pillow panel, the laundry basket and the toy box, the twelve loose things and the
two new tool icons. The girl, her friend, the puddle, the dust, the cabinet's grime and the
kitchen's tools are shared pictures.

Run from the repository root: python3 tools/make_bedroom_content.py
Canvases are y down; the comments give scene points (y up) where a picture must meet the room.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (BLUE, CANDY, DARK, DARK_GREEN, GOLD, GREEN, INK, METAL, METAL_DARK, ORANGE, PINK,  # noqa: E402
                 PURPLE, RED, SKY, WHITE, WOOD, WOOD_DARK, YELLOW, at_least, box, centred, ellipse,
                 fill, fit, framed, heart, out, paint_brush, smile, sponge, star, y_of)

WALL, WALL_STRIPE = (222, 234, 252, 255), (210, 224, 248, 255)
FLOOR, FLOOR_DARK, FLOOR_LINE = (236, 196, 148, 255), (226, 184, 136, 255), (200, 156, 110, 255)
CEILING = (250, 247, 240, 255)
BLANKET, BLANKET_DARK = (255, 170, 195, 255), (235, 130, 165, 255)
CURTAIN, CURTAIN_DARK = (200, 165, 235, 255), (170, 130, 215, 255)
COTTON, COTTON_SHADE = (252, 250, 244, 255), (225, 222, 235, 255)
THREAD = RED

# The painting's drawing: a house. Canvas points of its three colour regions; each region's hint
# point of the room (scene) must lie inside it: the painting's centre (72, 54) sits at (450, 338).
PAINTING = (144, 108)
ROOF = [(36, 48), (108, 48), (72, 16)]
WALLS = (44, 48, 104, 92)
DOOR = (84, 60, 104, 92)
PANE = (52, 58, 72, 76)


# ---- The room

def background():
    c = Canvas(960, 640)
    y = y_of
    fill(c, 0, 0, 960, y(205), WALL)
    for x in range(0, 960, 64):
        fill(c, x, y(585), x + 30, y(205), WALL_STRIPE)
    fill(c, 0, 0, 960, y(585), CEILING)
    fill(c, 0, y(585), 960, y(578), (200, 185, 230, 255))
    # Floor boards, each row's joints offset, and the skirting board.
    for row, v in enumerate(range(0, 205, 34)):
        top = min(v + 34, 205)
        fill(c, 0, y(top), 960, y(v), FLOOR if row % 2 else FLOOR_DARK)
        fill(c, 0, y(v) - 2, 960, y(v), FLOOR_LINE)
        for x in range((row * 130) % 260, 960, 260):
            fill(c, x, y(top), x + 3, y(v), FLOOR_LINE)
    fill(c, 0, y(214), 960, y(203), (250, 248, 252, 255))
    fill(c, 0, y(216), 960, y(213), (190, 180, 215, 255))
    # A round rug where the toys lie.
    ellipse(c, 610, y(112), 156, 42, (255, 200, 120, 255))
    ellipse(c, 610, y(112), 140, 34, (255, 228, 160, 255))
    ellipse(c, 610, y(112), 100, 22, (255, 200, 120, 255))
    ellipse(c, 610, y(112), 86, 16, (255, 228, 160, 255))
    window(c)
    shelf(c)
    cabinet(c)
    bed(c)
    c.save(out("level2/bg.png"))


def window(c):
    """The window at x 612..731; the curtains (their own pictures) hang from its rod."""
    y = y_of
    box(c, 612, y(508), 731, y(347), 8, (190, 180, 215, 255))
    box(c, 616, y(504), 727, y(351), 6, WHITE)
    for x0, x1 in ((624, 668), (675, 719)):
        for top, bottom in ((500, 432), (425, 358)):
            fill(c, x0, y(top), x1, y(bottom), (160, 210, 250, 255))
    c.circle(704, y(478), 13, YELLOW)
    for cx, cy, r in ((638, 396, 10), (652, 400, 13), (666, 394, 9)):
        c.circle(cx, y(cy), r, WHITE)
    box(c, 604, y(352), 739, y(340), 4, (250, 248, 252, 255))
    fill(c, 586, y(528), 756, y(522), WOOD_DARK)
    c.circle(586, y(525), 7, WOOD_DARK)
    c.circle(756, y(525), 7, WOOD_DARK)


def shelf(c):
    """A wall shelf with books and a little plant, above the girl who stands on the left."""
    y = y_of
    box(c, 140, y(452), 330, y(440), 4, WOOD_DARK)
    x = 152
    for width, height, colour in ((16, 52, RED), (14, 44, BLUE), (18, 56, GREEN), (12, 40, YELLOW),
                                  (16, 50, PURPLE)):
        box(c, x, y(452 + height), x + width, y(452), 3, colour)
        fill(c, x + 3, y(452 + height - 8), x + width - 3, y(452 + height - 12), WHITE)
        x += width + 2
    # One book leaning on the others.
    c.polygon([(x + 2, y(452)), (x + 16, y(452)), (x + 40, y(494)), (x + 26, y(500))], ORANGE)
    c.polygon([(292, y(452)), (318, y(452)), (314, y(474)), (296, y(474))], (200, 140, 100, 255))
    for a in (-0.8, -0.3, 0.2, 0.7):
        ellipse(c, 305 + 14 * math.sin(a), y(486) - 8 * math.cos(a), 6, 12, GREEN)


def cabinet(c):
    """The wall cupboard whose grime (level1/dustCabnet.png, scaled 0.9) lies at (505, 444)."""
    y = y_of
    box(c, 428, y(504), 582, y(494), 4, WOOD_DARK)
    fill(c, 432, y(496), 578, y(398), WOOD)
    for x0, x1 in ((440, 501), (509, 570)):
        box(c, x0, y(488), x1, y(406), 6, (232, 184, 130, 255))
    heart(c, 492, y(448), 5, WOOD_DARK)
    heart(c, 518, y(448), 5, WOOD_DARK)
    # A little lamp on top.
    c.polygon([(540, y(530)), (570, y(530)), (578, y(552)), (532, y(552))], (255, 236, 150, 255))
    fill(c, 552, y(530), 558, y(504), WOOD_DARK)


def bed(c):
    """Headboard on the left at x 338..380, the pillow's place at (422, 242), the blanket on the
    right, and a shadow under the bed where the dust (502, 143) lies."""
    y = y_of
    fill(c, 372, y(160), 696, y(122), (0, 0, 0, 28))
    for x0 in (348, 700):
        box(c, x0, y(145), x0 + 16, y(116), 4, WOOD_DARK)
    framed(c, 338, y(346), 382, y(126), 18, WOOD_DARK, WOOD, 4)
    heart(c, 360, y(318), 10, PINK)
    framed(c, 688, y(276), 728, y(126), 16, WOOD_DARK, WOOD, 4)
    framed(c, 372, y(212), 696, y(156), 8, WOOD_DARK, WOOD, 4)
    fill(c, 384, y(190), 684, y(184), (232, 184, 130, 255))
    box(c, 378, y(236), 692, y(206), 10, WHITE)
    fill(c, 384, y(214), 688, y(210), (228, 228, 240, 255))
    # The blanket, hanging down over the side of the bed with a wavy hem.
    box(c, 468, y(256), 694, y(196), 14, BLANKET)

    def hem(x, v):
        return 172 + 5 * math.sin((x - 468) / 14) <= v <= 200 and 468 <= x <= 694
    c.shape(lambda x, v: hem(x, 640 - v), (468, y(200), 694, y(166)), BLANKET)
    fill(c, 468, y(256), 500, y(196), (255, 225, 232, 255))
    for cx in range(530, 690, 36):
        for cy in (240, 208):
            heart(c, cx + (18 if cy == 208 else 0), y(cy), 6, WHITE)
    fill(c, 498, y(256), 502, y(170), BLANKET_DARK)


def curtains():
    """The two curtains, hung at their top centre from the rod at y 525."""
    for name, flip in (("curtainL", False), ("curtainR", True)):
        c = Canvas(50, 196)

        def cloth(x, v, flip=flip):
            u = 50 - x if flip else x
            # Full at the rod, tied back to a waist at 128, flaring to the hem.
            if v < 128:
                edge = 24 + 20 * ((128 - v) / 128) ** 2
            else:
                edge = 24 + 24 * (v - 128) / 68
            return 0 <= v <= 196 and 0 <= u <= edge
        c.shape(cloth, (0, 0, 50, 196), CURTAIN)
        for x in (8, 17):
            c.line(50 - x if flip else x, 8, 50 - x if flip else x, 190, 2, CURTAIN_DARK)
        box(c, 0 if not flip else 20, 120, 30 if not flip else 50, 134, 5, CANDY)
        for cx, cy in ((12, 30), (30, 50), (12, 90), (24, 160), (36, 184)):
            if cloth(50 - cx if flip else cx, cy):
                c.circle(50 - cx if flip else cx, cy, 3, WHITE)
        box(c, 0, 0, 50, 8, 3, CURTAIN_DARK)
        c.save(out("level2/%s.png" % name))


def crack():
    """A zigzag crack in the wall above the blanket, at (507, 273)."""
    c = Canvas(60, 52)
    ink = (110, 100, 140, 255)
    pts = [(4, 28), (16, 20), (24, 32), (36, 18), (46, 28), (56, 22)]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        c.line(xa, ya, xb, yb, 4, ink)
    c.line(24, 32, 22, 46, 3, ink)
    c.line(36, 18, 40, 6, 3, ink)
    c.save(out("level2/crack.png"))


def cobweb():
    """A web hanging from the ceiling with a smiling spider on its thread, centred at (800, 474)."""
    c = Canvas(110, 190)
    grey = (170, 170, 190, 255)
    hub = (55, 6)
    spokes = [(55 + 60 * math.cos(a), 6 + 100 * math.sin(a)) for a in [math.pi * k / 8 for k in range(1, 8)]]
    for x, v in spokes:
        c.line(hub[0], hub[1], x, v, 2, grey)
    for r in (0.3, 0.55, 0.8, 1.0):
        pts = [(hub[0] + (x - hub[0]) * r, hub[1] + (v - hub[1]) * r) for x, v in spokes]
        for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
            c.line(xa, ya, xb, yb, 2, grey)
    c.line(55, 100, 55, 146, 2, grey)
    body = (70, 55, 90, 255)
    for side in (-1, 1):
        for k, a in enumerate((-0.5, -0.15, 0.2, 0.55)):
            x0, y0 = 55 + side * 10, 160 + k * 5 - 6
            c.line(x0, y0, x0 + side * 20, y0 + 14 * math.sin(a) - 6, 3, body)
            c.line(x0 + side * 20, y0 + 14 * math.sin(a) - 6, x0 + side * 26, y0 + 14 * math.sin(a) + 6, 3, body)
    c.circle(55, 162, 17, body)
    c.circle(49, 158, 5, WHITE)
    c.circle(61, 158, 5, WHITE)
    c.circle(50, 159, 2, INK)
    c.circle(62, 159, 2, INK)
    smile(c, 55, 164, 7, 2, WHITE)
    c.save(out("level2/spider.png"))


# ---- The painting and its pencils

def painting():
    """The frame with an uncoloured house; each colour layer is the whole picture's size, its
    region filled and its outline drawn again, so the layer lies exactly over the drawing."""
    w, h = PAINTING

    def outlines(c):
        c.polygon(ROOF, INK)
        c.polygon([(42, 45), (102, 45), (72, 21)], WHITE)
        framed(c, WALLS[0], WALLS[1] - 2, WALLS[2], WALLS[3], 1, INK, WHITE, 3)
        framed(c, DOOR[0], DOOR[1], DOOR[2], DOOR[3], 1, INK, WHITE, 3)
        framed(c, PANE[0], PANE[1], PANE[2], PANE[3], 1, INK, WHITE, 3)
        fill(c, PANE[0], (PANE[1] + PANE[3]) // 2 - 1, PANE[2], (PANE[1] + PANE[3]) // 2 + 1, INK)
        c.circle(DOOR[2] - 6, (DOOR[1] + DOOR[3]) / 2 + 4, 2, INK)

    frame = Canvas(w, h)
    framed(frame, 0, 0, w, h, 8, WOOD_DARK, GOLD, 4)
    fill(frame, 9, 9, w - 9, h - 9, WHITE)
    c = frame
    c.ring(22, 26, 10, 3, (250, 190, 60, 255))
    for a in range(8):
        t = a * math.pi / 4
        c.line(22 + 13 * math.cos(t), 26 + 13 * math.sin(t), 22 + 17 * math.cos(t), 26 + 17 * math.sin(t),
               2, (250, 190, 60, 255))
    fill(c, 12, 92, w - 12, 96, GREEN)
    outlines(c)
    frame.save(out("level2/painting.png"))

    def layer(name, paint):
        c = Canvas(w, h)
        paint(c)
        # The outlines again, but with the paper left clear where it is not this region.
        drawn = Canvas(w, h)
        outlines(drawn)
        for i, p in enumerate(drawn.pixels):
            if p[3] and p[:3] == list(INK[:3]):
                c.pixels[i] = list(p)
        c.save(out("level2/%s.png" % name))

    def door(c):
        fill(c, DOOR[0], DOOR[1], DOOR[2], DOOR[3], BLUE)

    def walls(c):
        fill(c, WALLS[0], WALLS[1], WALLS[2], WALLS[3], YELLOW)
        for x0, y0, x1, y1 in (DOOR, PANE):
            for v in range(y0, y1):
                for x in range(x0, x1):
                    c.pixels[v * w + x] = [0, 0, 0, 0]

    def roof(c):
        c.polygon(ROOF, RED)
    layer("color1", door)
    layer("color2", walls)
    layer("color3", roof)


def pencils():
    """Diagonal pencils, tip down to the left; the lead is the colour each paints."""
    for k, (colour, dark) in enumerate(((BLUE, (50, 100, 190, 255)), (YELLOW, (230, 180, 40, 255)),
                                        (RED, (180, 40, 50, 255))), 1):
        c = Canvas(70, 100)
        a = math.atan2(88, -52)
        ux, uy = math.cos(a), math.sin(a)  # along the pencil, from the top right to the tip
        nx, ny = -uy, ux
        top = (60, 6)

        def at(t, s):
            return (top[0] + ux * t + nx * s, top[1] + uy * t + ny * s)
        c.polygon([at(0, -8), at(12, -8), at(12, 8), at(0, 8)], PINK)
        c.polygon([at(12, -8), at(20, -8), at(20, 8), at(12, 8)], METAL)
        c.polygon([at(20, -8), at(76, -8), at(76, 8), at(20, 8)], colour)
        c.polygon([at(20, 2), at(76, 2), at(76, 8), at(20, 8)], dark)
        c.polygon([at(76, -8), at(76, 8), at(96, 0)], (245, 215, 170, 255))
        c.polygon([at(89, -3), at(89, 3), at(100, 0)], colour)
        c.save(out("level2/pencil%d.png" % k))


# ---- Tools

def tools():
    paint_brush(WALL, WALL_STRIPE).save(out("level2/brush1.png"))
    duster = Canvas(76, 150)
    box(duster, 33, 64, 43, 148, 5, WOOD_DARK)
    box(duster, 29, 58, 47, 72, 4, GOLD)
    for k, (colour, a) in enumerate(((CANDY, -0.6), (PURPLE, -0.3), (YELLOW, 0.0), (SKY, 0.3), (GREEN, 0.6))):
        cx, cy = 38 + 30 * math.sin(a), 58 - 34 * math.cos(a)
        duster.shape(lambda x, v, cx=cx, cy=cy, a=a: (((x - cx) * math.cos(a) + (v - cy) * math.sin(a)) / 10) ** 2 +
                     ((-(x - cx) * math.sin(a) + (v - cy) * math.cos(a)) / 30) ** 2 <= 1,
                     (cx - 32, cy - 32, cx + 32, cy + 32), colour)
    duster.save(out("level2/brushSpider.png"))
    for name, canvas in (("icon_sponge", sponge()), ("icon_brushSpider", duster)):
        centred(fit(canvas, 56), 60).save(out("level2/%s.png" % name))


# ---- Pillows

def pillow_shape(x, v):
    """A puffy pillow of 120 x 70: a rounded box whose sides curve in a little."""
    if not (3 <= x <= 117 and 3 <= v <= 67):
        return False
    pinch = 3 * math.sin(math.pi * (x - 3) / 114)
    side = 3 * math.sin(math.pi * (v - 3) / 64)
    if v < 3 + pinch or v > 67 - pinch or x < 3 + side or x > 117 - side:
        return False
    cx, cy = min(max(x, 22), 98), min(max(v, 22), 48)
    return (x - cx) ** 2 + (v - cy) ** 2 <= 19 ** 2


def pillow(base, edge, pattern=None):
    c = Canvas(120, 70)
    c.shape(pillow_shape, (0, 0, 120, 70), edge)
    c.shape(lambda x, v: pillow_shape(x, v) and pillow_shape(60 + (x - 60) * 1.05, 35 + (v - 35) * 1.08),
            (0, 0, 120, 70), base)
    if pattern:
        pattern(c)
    for cx, cy in ((8, 8), (112, 8), (8, 62), (112, 62)):
        c.circle(cx, cy, 4, edge)
    return c


def inside(c, test, colour):
    """Paints the pillow's inside where test(x, y) holds."""
    c.shape(lambda x, v: pillow_shape(60 + (x - 60) * 1.05, 35 + (v - 35) * 1.08) and test(x, v),
            (0, 0, 120, 70), colour)


def pillows():
    looks = [
        ((255, 200, 215, 255), CANDY,
         lambda c: [heart(c, x, v, 6, WHITE) for x, v in ((30, 26), (60, 40), (90, 26), (42, 52), (78, 52))]),
        ((190, 220, 255, 255), SKY,
         lambda c: [star(c, x, v, 9, 4, YELLOW) for x, v in ((28, 24), (60, 38), (92, 24), (40, 52), (80, 52))]),
        ((255, 240, 170, 255), ORANGE,
         lambda c: [c.circle(x, v, 5, ORANGE) for x in range(24, 100, 18) for v in (22, 36, 50)]),
        ((200, 240, 190, 255), DARK_GREEN,
         lambda c: inside(c, lambda x, v: int(x) // 10 % 2 == 0, (150, 215, 130, 255))),
        ((220, 200, 250, 255), PURPLE, lambda c: (star(c, 60, 37, 24, 11, YELLOW), star(c, 60, 37, 12, 6, WHITE))),
        ((255, 255, 255, 255), RED,
         lambda c: (inside(c, lambda x, v: v < 16, (255, 190, 190, 255)),
                    inside(c, lambda x, v: v > 54, (255, 190, 190, 255)), heart(c, 60, 34, 16, RED))),
    ]
    for k, (base, edge, pattern) in enumerate(looks, 1):
        at_least(pillow(base, edge, pattern)).save(out("level2/pillows/%d.png" % k))


def tear_on(c, x0, y0, x1, y1, width):
    """A ragged dark slit with stuffing peeking out, from (x0, y0) to (x1, y1)."""
    n = 8
    top, bottom = [], []
    for i in range(n + 1):
        t = i / n
        x, v = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        open_ = 0 if i in (0, n) else width * (0.55 + 0.45 * math.sin(math.pi * t)) * (1 if i % 2 else 0.75)
        top.append((x, v - open_))
        bottom.append((x, v + open_ * 0.8))
    c.polygon(top + bottom[::-1], (120, 100, 120, 255))
    for i in (2, 4, 6):
        t = i / n
        x, v = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        c.circle(x, v - width * 0.2, width * 0.45, WHITE)


def stitches_on(c, x0, y0, x1, y1, count, size, width):
    for i in range(count):
        t = (i + 0.5) / count
        x, v = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
        c.line(x - size, v - size, x + size, v + size, width, THREAD)
        c.line(x - size, v + size, x + size, v - size, width, THREAD)


def bed_pillow():
    """The bed's old pillow, torn, and the same mended (the needle's work)."""
    def fabric(c):
        inside(c, lambda x, v: int(v) % 12 < 2, COTTON_SHADE)
    torn = pillow(COTTON, METAL_DARK, fabric)
    tear_on(torn, 40, 30, 84, 40, 6)
    torn.save(out("level2/pillow.png"))
    sewn = pillow(COTTON, METAL_DARK, fabric)
    stitches_on(sewn, 40, 30, 84, 40, 5, 3, 2)
    sewn.save(out("level2/pillowSewn.png"))


# The zoom: a round window of 300 x 300 on the pillow's cloth. Its tear picture, 160 x 70, goes
# 5 points above the zoom's centre, so the slit runs from (80, 160) to (220, 130) of the zoom's
# canvas: tools/make_bedroom_scenes.py lays the stitches along that line (its TEAR_A, TEAR_B).
ZOOM = 300


def zoom():
    c = Canvas(ZOOM, ZOOM)
    m = ZOOM / 2
    c.circle(m, m, 146, DARK)
    c.circle(m, m, 139, WHITE)
    c.circle(m, m, 130, COTTON)
    c.shape(lambda x, v: (x - m) ** 2 + (v - m) ** 2 <= 130 ** 2 and int(v) % 30 < 5, (20, 20, 280, 280),
            COTTON_SHADE)
    c.ring(m, m, 130, 3, METAL_DARK)
    c.circle(40, 268, 12, WHITE)
    c.ring(40, 268, 12, 3, DARK)
    c.circle(18, 292, 7, WHITE)
    c.ring(18, 292, 7, 2, DARK)
    c.save(out("level2/pillowZoom.png"))
    tear = Canvas(160, 70)
    tear_on(tear, 10, 50, 150, 20, 16)
    tear.save(out("level2/tear.png"))
    stitch = Canvas(28, 28)
    stitch.line(5, 5, 23, 23, 5, THREAD)
    stitch.line(5, 23, 23, 5, 5, THREAD)
    stitch.save(out("level2/stitch.png"))
    # The needle's tip is at the bottom left (its anchor in the scene), a thread from its eye.
    needle = Canvas(130, 60)
    needle.polygon([(4, 56), (112, 6), (118, 10), (10, 58)], METAL_DARK)
    needle.polygon([(4, 56), (112, 7), (114, 9)], (235, 238, 245, 255))
    ellipse(needle, 113, 9, 5, 3, WHITE)
    pts = [(114, 10), (120, 24), (110, 38), (96, 40), (90, 52)]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        needle.line(xa, ya, xb, yb, 3, THREAD)
    needle.save(out("level2/needle.png"))


def grid_panel():
    c = Canvas(130, 450)
    box(c, 0, 0, 130, 450, 20, (170, 120, 200, 255))
    box(c, 6, 6, 124, 444, 16, (240, 225, 250, 255))
    c.save(out("level2/gridPanel.png"))


# ---- Containers

def laundry_basket():
    c = Canvas(150, 100)
    c.polygon([(6, 22), (144, 22), (130, 98), (20, 98)], SKY)
    for row, v in enumerate((40, 60, 80)):
        for x in range(30 + row % 2 * 10, 124, 22):
            ellipse(c, x + (75 - x) * (v - 22) / 500, v, 6, 5, (140, 195, 250, 255))
    box(c, 0, 14, 150, 28, 7, (50, 120, 210, 255))
    for x in (14, 124):
        box(c, x, 34, x + 12, 44, 4, (50, 120, 210, 255))
    c.save(out("level2/laundryBasket.png"))
    back = Canvas(150, 100)
    ellipse(back, 75, 20, 72, 12, (50, 120, 210, 255))
    ellipse(back, 75, 21, 64, 8, (40, 90, 170, 255))
    back.save(out("level2/laundryBack.png"))


def toy_box():
    c = Canvas(150, 100)
    box(c, 4, 16, 146, 98, 8, RED)
    box(c, 10, 22, 140, 92, 6, (245, 100, 100, 255))
    for x, v in ((36, 56), (75, 60), (114, 56)):
        star(c, x, v, 16, 7, YELLOW)
    box(c, 0, 10, 150, 26, 6, (190, 50, 60, 255))
    c.save(out("level2/toyBox.png"))
    lid = Canvas(150, 50)
    c = lid
    c.polygon([(6, 48), (144, 48), (134, 6), (16, 6)], (190, 50, 60, 255))
    c.polygon([(14, 44), (136, 44), (128, 12), (22, 12)], (245, 100, 100, 255))
    c.save(out("level2/toyBoxLid.png"))


# ---- The loose things (about 60 points each)

def things():
    made = {}
    book = Canvas(62, 46)
    box(book, 4, 6, 58, 42, 4, RED)
    fill(book, 10, 36, 56, 40, WHITE)
    box(book, 4, 6, 12, 42, 3, (180, 40, 50, 255))
    star(book, 36, 22, 9, 4, YELLOW)
    made["item1"] = book
    clock = Canvas(56, 60)
    for x in (12, 44):
        clock.circle(x, 12, 9, GOLD)
    clock.line(12, 48, 6, 58, 4, INK)
    clock.line(44, 48, 50, 58, 4, INK)
    clock.circle(28, 34, 22, BLUE)
    clock.circle(28, 34, 17, WHITE)
    clock.line(28, 34, 28, 22, 3, INK)
    clock.line(28, 34, 36, 38, 3, INK)
    clock.circle(28, 34, 3, RED)
    made["item2"] = clock
    brush = Canvas(72, 36)
    box(brush, 2, 13, 36, 23, 5, WOOD)
    ellipse(brush, 50, 18, 20, 15, PURPLE)
    ellipse(brush, 50, 18, 15, 11, (235, 220, 250, 255))
    for x in range(40, 62, 5):
        for v in (12, 18, 24):
            brush.circle(x, v, 1.5, DARK)
    made["item3"] = brush
    mug = Canvas(56, 50)
    mug.ring(44, 25, 11, 5, YELLOW)
    box(mug, 6, 6, 42, 46, 8, YELLOW)
    heart(mug, 24, 24, 8, RED)
    made["item4"] = mug

    shirt = Canvas(70, 60)
    shirt.polygon([(22, 4), (48, 4), (68, 18), (58, 32), (52, 26), (52, 58), (18, 58), (18, 26), (12, 32),
                   (2, 18)], GREEN)
    smile(shirt, 35, 0, 12, 4, DARK_GREEN)
    star(shirt, 35, 36, 10, 4, WHITE)
    made["cloth1"] = shirt
    sock = Canvas(56, 58)
    sock.polygon([(8, 2), (28, 2), (28, 36), (48, 38), (52, 46), (46, 56), (10, 54), (8, 36)], WHITE)
    for v in (8, 18, 28):
        fill(sock, 8, v, 28, v + 5, RED)
    sock.circle(44, 48, 8, RED)
    made["cloth2"] = sock
    shorts = Canvas(62, 52)
    shorts.polygon([(6, 6), (56, 6), (60, 48), (36, 48), (31, 24), (26, 48), (2, 48)], BLUE)
    fill(shorts, 6, 6, 56, 12, (50, 100, 190, 255))
    shorts.circle(16, 20, 3, WHITE)
    made["cloth3"] = shorts
    cap = Canvas(66, 44)
    cap.shape(lambda x, v: (x - 30) ** 2 + (v - 32) ** 2 <= 24 ** 2 and v <= 32, (6, 8, 54, 32), ORANGE)
    ellipse(cap, 50, 33, 16, 5, (220, 110, 40, 255))
    cap.circle(30, 9, 4, RED)
    made["cloth4"] = cap

    ball = Canvas(52, 52)
    ball.circle(26, 26, 23, RED)
    ball.shape(lambda x, v: (x - 26) ** 2 + (v - 26) ** 2 <= 23 ** 2 and abs(v - 26 - (x - 26) * 0.3) < 7,
               (3, 3, 49, 49), WHITE)
    ball.circle(18, 16, 5, (255, 200, 200, 255))
    made["toy1"] = ball
    teddy = Canvas(58, 64)
    brown, light = (190, 130, 80, 255), (230, 185, 140, 255)
    for x in (14, 44):
        teddy.circle(x, 10, 8, brown)
    ellipse(teddy, 29, 46, 18, 16, brown)
    for x in (12, 46):
        teddy.circle(x, 54, 8, brown)
    teddy.circle(29, 22, 16, brown)
    ellipse(teddy, 29, 28, 8, 6, light)
    teddy.circle(23, 19, 2.5, INK)
    teddy.circle(35, 19, 2.5, INK)
    teddy.circle(29, 26, 2.5, INK)
    ellipse(teddy, 29, 48, 9, 8, light)
    made["toy2"] = teddy
    car = Canvas(70, 46)
    car.polygon([(18, 8), (46, 8), (56, 22), (10, 22)], (150, 200, 250, 255))
    box(car, 2, 20, 68, 36, 6, BLUE)
    fill(car, 30, 10, 33, 22, BLUE)
    for x in (18, 52):
        car.circle(x, 36, 8, INK)
        car.circle(x, 36, 3, METAL)
    car.circle(64, 26, 3, YELLOW)
    made["toy3"] = car
    blocks = Canvas(62, 56)
    for x0, v0, colour, mark in ((4, 28, YELLOW, RED), (32, 28, GREEN, WHITE), (18, 2, ORANGE, BLUE)):
        box(blocks, x0, v0, x0 + 26, v0 + 26, 3, colour)
        blocks.circle(x0 + 13, v0 + 13, 6, mark)
    made["toy4"] = blocks
    for name, canvas in made.items():
        at_least(canvas).save(out("level2/%s.png" % name))


if __name__ == "__main__":
    background()
    curtains()
    crack()
    cobweb()
    painting()
    pencils()
    tools()
    pillows()
    bed_pillow()
    zoom()
    grid_panel()
    laundry_basket()
    toy_box()
    things()
