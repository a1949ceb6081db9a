# SPDX-License-Identifier: MIT
"""What every picture tool shares: the palette, where the pictures go, the JSON writer, the shape
helpers on top of tools/draw.py and the game's children, drawn once.

Canvases are y down; scene positions are design points, y up.
"""

import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402

OUT = "content"

# ---- The palette

WHITE = (255, 255, 255, 255)
DARK = (90, 60, 120, 255)
INK = (70, 50, 60, 255)
CREAM = (255, 248, 225, 255)
WOOD, WOOD_DARK = (214, 160, 105, 255), (160, 110, 70, 255)
METAL, METAL_DARK = (200, 205, 215, 255), (140, 148, 160, 255)
SKIN, SKIN_DARK = (255, 214, 180, 255), (232, 170, 130, 255)
HAIR, BLOND, GINGER = (120, 70, 40, 255), (250, 200, 80, 255), (215, 110, 50, 255)
BROWN = (150, 95, 55, 255)
PINK, RED = (255, 140, 170, 255), (230, 70, 70, 255)
BLUE, LIGHT_BLUE = (80, 150, 235, 255), (170, 215, 250, 255)
GREEN, DARK_GREEN = (110, 200, 90, 255), (60, 140, 60, 255)
YELLOW, ORANGE, GOLD = (255, 215, 70, 255), (255, 150, 60, 255), (255, 205, 50, 255)
PURPLE = (170, 110, 220, 255)
CHEEK = (255, 170, 170, 200)
# The menus' and popups' round buttons and panels take stronger shades.
CANDY, GRASS, SKY = (255, 120, 170, 255), (90, 190, 80, 255), (80, 160, 240, 255)
SKY_TOP, SKY_BOTTOM = (142, 206, 245, 255), (255, 222, 235, 255)


# ---- Output

def out(name):
    """The path of a content file, its folder made."""
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def write_json(name, document):
    with open(out(name), "w") as f:
        json.dump(document, f, indent=1)
        f.write("\n")


# ---- Shapes. Canvas.shape samples 16 points a pixel, too slow for big areas: fill and box
# paint their insides directly.

def y_of(v):
    """Row of a full-room picture (640 high) for scene height v."""
    return 640 - v


def fill(c, x0, y0, x1, y1, color):
    """Opaque or translucent box without supersampling, for large areas."""
    x0, y0 = max(0, int(x0)), max(0, int(y0))
    x1, y1 = min(c.width, int(x1)), min(c.height, int(y1))
    if color[3] == 255:
        for y in range(y0, y1):
            row = y * c.width
            for x in range(x0, x1):
                c.pixels[row + x] = list(color)
    else:
        for y in range(y0, y1):
            for x in range(x0, x1):
                c.blend(x, y, color)


def box(c, x0, y0, x1, y1, r, color):
    """Rounded box: fast inside, smooth corners. Opaque colours only."""
    fill(c, x0 + r, y0, x1 - r, y1, color)
    fill(c, x0, y0 + r, x0 + r, y1 - r, color)
    fill(c, x1 - r, y0 + r, x1, y1 - r, color)
    for cx, cy in ((x0 + r, y0 + r), (x1 - r, y0 + r), (x0 + r, y1 - r), (x1 - r, y1 - r)):
        c.shape(lambda x, y, cx=cx, cy=cy: (x - cx) ** 2 + (y - cy) ** 2 <= r * r and
                (x < x0 + r or x > x1 - r) and (y < y0 + r or y > y1 - r),
                (cx - r, cy - r, cx + r, cy + r), color)


def framed(c, x0, y0, x1, y1, r, edge, inner, width=3):
    box(c, x0, y0, x1, y1, r, edge)
    box(c, x0 + width, y0 + width, x1 - width, y1 - width, max(1, r - width), inner)


def ellipse(c, cx, cy, rx, ry, color):
    c.shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1,
            (cx - rx, cy - ry, cx + rx, cy + ry), color)


# Faster than ellipse for big ovals: full rows are painted directly and only the edge pixels are
# supersampled.

def oval(c, cx, cy, rx, ry, color, rows=None):
    """An ellipse; `rows` (first, last) keeps only the picture rows in that range."""
    y0, y1 = max(0, int(cy - ry) - 1), min(c.height, int(cy + ry) + 2)
    if rows:
        y0, y1 = max(y0, rows[0]), min(y1, rows[1])
    opaque = color[3] == 255
    for y in range(y0, y1):
        widths = []
        for j in range(4):
            v = (y + (j + 0.5) / 4 - cy) / ry
            widths.append(rx * math.sqrt(1 - v * v) if abs(v) < 1 else -1.0)
        outer, inner = max(widths), min(widths)
        if outer < 0:
            continue
        xa, xb = (math.ceil(cx - inner), math.floor(cx + inner)) if inner > 0 else (int(cx), int(cx))
        for x in range(max(0, xa), min(c.width, xb)):
            if opaque:
                c.pixels[y * c.width + x] = list(color)
            else:
                c.blend(x, y, color)
        for x in list(range(int(math.floor(cx - outer)), xa)) + list(range(xb, int(math.ceil(cx + outer)) + 1)):
            if not 0 <= x < c.width:
                continue
            hits = sum(1 for j, w in enumerate(widths) for i in range(4)
                       if w >= 0 and abs(x + (i + 0.5) / 4 - cx) <= w)
            if hits:
                c.blend(x, y, color, hits / 16.0)


def disc(c, cx, cy, r, color):
    oval(c, cx, cy, r, r, color)


def star_points(cx, cy, r_out, r_in, points=5, turn=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = turn + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(c, cx, cy, r_out, r_in, color, points=5, turn=-math.pi / 2):
    c.polygon(star_points(cx, cy, r_out, r_in, points, turn), color)


def heart(c, cx, cy, s, color):
    """A heart of two circles and a point, its point down."""
    c.circle(cx - s * 0.5, cy - s * 0.2, s * 0.55, color)
    c.circle(cx + s * 0.5, cy - s * 0.2, s * 0.55, color)
    c.polygon([(cx - s * 1.02, cy), (cx + s * 1.02, cy), (cx, cy + s * 1.1)], color)


def curve_heart(c, cx, cy, size, color):
    """The classic heart curve, rounder than heart(), for small particle dots."""
    def inside(x, y):
        u, v = (x - cx) / size, -(y - cy) / size
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    c.shape(inside, (cx - 1.3 * size, cy - 1.3 * size, cx + 1.3 * size, cy + 1.3 * size), color)


def smile(c, cx, cy, r, width, color):
    c.shape(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r and y > cy + r * 0.2,
            (cx - r, cy, cx + r, cy + r), color)


def paste(dst, src, ox, oy):
    for y in range(src.height):
        for x in range(src.width):
            p = src.pixels[y * src.width + x]
            if p[3]:
                dst.blend(ox + x, oy + y, tuple(p))


def shrink(src, width, height):
    """Area average with premultiplied alpha, for thumbnails and icons."""
    dst = Canvas(width, height)
    sx, sy = src.width / width, src.height / height
    for ty in range(height):
        y0, y1 = int(ty * sy), max(int(ty * sy) + 1, int((ty + 1) * sy))
        for tx in range(width):
            x0, x1 = int(tx * sx), max(int(tx * sx) + 1, int((tx + 1) * sx))
            r = g = b = a = 0
            n = 0
            for y in range(y0, min(y1, src.height)):
                row = y * src.width
                for x in range(x0, min(x1, src.width)):
                    p = src.pixels[row + x]
                    r += p[0] * p[3]
                    g += p[1] * p[3]
                    b += p[2] * p[3]
                    a += p[3]
                    n += 1
            if a:
                dst.pixels[ty * width + tx] = [r // a, g // a, b // a, a // max(1, n)]
    return dst


def fit(src, limit):
    """Shrinks src so that its longer side is `limit` pixels, keeping its shape."""
    s = min(limit / src.width, limit / src.height)
    return shrink(src, max(1, round(src.width * s)), max(1, round(src.height * s)))


def centred(src, size):
    c = Canvas(size, size)
    paste(c, src, (size - src.width) // 2, (size - src.height) // 2)
    return c


# A small hand picks up nothing narrower than this, in design points (one picture pixel each).
TOUCH_SIDE = 60


def at_least(src, side=TOUCH_SIDE):
    """src in the middle of a clear margin that makes each side at least `side` pixels: the touch
    box of a thing picked up grows, its look and its middle stay."""
    w, h = max(side, src.width), max(side, src.height)
    if (w, h) == (src.width, src.height):
        return src
    c = Canvas(w, h)
    paste(c, src, (w - src.width) // 2, (h - src.height) // 2)
    return c


def water_drop():
    """A particle dot: a white drop with its shine, tinted by the emitter."""
    d = Canvas(24, 24)
    disc(d, 12, 12, 10, (255, 255, 255, 230))
    disc(d, 9, 9, 3, WHITE)
    return d


def category_buttons(firsts, folder, size):
    """The decoration grid's round category buttons, folder/catBtn1.png on: each shows its first
    picture fitted to `size` pixels."""
    for k, pic in enumerate(firsts, 1):
        c = Canvas(80, 80)
        c.circle(40, 40, 38, DARK)
        c.circle(40, 40, 34, (255, 245, 200, 255))
        small = fit(pic, size)
        paste(c, small, 40 - small.width // 2, 40 - small.height // 2)
        c.save(out("%s/catBtn%d.png" % (folder, k)))


# ---- Tools both rooms use

def sponge():
    c = Canvas(72, 52)
    box(c, 4, 18, 68, 48, 6, YELLOW)
    box(c, 4, 6, 68, 20, 5, GREEN)
    for cx, cy in ((18, 32), (36, 40), (52, 30), (26, 42)):
        c.circle(cx, cy, 3, ORANGE)
    return c


def paint_brush(paint, tip):
    """A wall brush, bristles up, dipped in `paint` (`tip` at the very end)."""
    c = Canvas(44, 130)
    box(c, 15, 40, 29, 128, 6, (80, 130, 220, 255))
    fill(c, 13, 28, 31, 44, METAL)
    c.polygon([(12, 28), (32, 28), (28, 4), (16, 4)], paint)
    c.polygon([(16, 12), (28, 12), (26, 4), (18, 4)], tip)
    return at_least(c)


# ---- The children. One figure for every child of the game: a head (with a separate mouth,
# so the timelines can make it talk), a body, two arms. tools/scenes.py puts the parts together.

def character(clothes, hair, shoes=RED, bows=RED, pigtails=True, trousers=None):
    """The parts as canvases: body, armL, armR, head, mouth. A dress in `clothes`, or a shirt in
    `clothes` over `trousers`; `bows` None leaves the hair bare."""
    body = Canvas(90, 124)
    box(body, 24, 84, 38, 122, 6, SKIN)
    box(body, 52, 84, 66, 122, 6, SKIN)
    ellipse(body, 31, 120, 12, 5, shoes)
    ellipse(body, 59, 120, 12, 5, shoes)
    if trousers:
        box(body, 20, 50, 70, 98, 8, trousers)
        fill(body, 44, 78, 46, 98, (0, 0, 0, 40))
        box(body, 16, 4, 74, 66, 14, clothes)
        body.circle(45, 36, 5, WHITE)
    else:
        body.polygon([(28, 4), (62, 4), (86, 92), (4, 92)], clothes)
        body.circle(45, 12, 14, clothes)
        for cx in (30, 45, 60):
            body.circle(cx, 80, 4, WHITE)
    arms = []
    for _ in range(2):
        arm = Canvas(26, 72)
        box(arm, 5, 2, 21, 60, 8, SKIN)
        arm.circle(13, 62, 9, SKIN)
        box(arm, 3, 2, 23, 20, 8, clothes)
        arms.append(arm)
    c = head = Canvas(120, 116)
    c.circle(60, 54, 50, hair)
    if pigtails:
        # Inside the picture's edges, so that they end round, not cut off straight.
        c.circle(16.5, 62, 16, hair)
        c.circle(103.5, 62, 16, hair)
    c.circle(60, 62, 42, SKIN)
    c.shape(lambda x, y: (x - 60) ** 2 + (y - 44) ** 2 <= 44 ** 2 and y < 38, (16, 0, 104, 38), hair)
    c.circle(44, 60, 6, INK)
    c.circle(76, 60, 6, INK)
    c.circle(46, 58, 2, WHITE)
    c.circle(78, 58, 2, WHITE)
    c.circle(34, 76, 7, CHEEK)
    c.circle(86, 76, 7, CHEEK)
    if bows:
        c.circle(96, 24, 10, bows)
        c.circle(108, 32, 8, bows)
    mouth = Canvas(24, 14)
    mouth.shape(lambda x, y: ((x - 12) / 10) ** 2 + ((y - 2) / 11) ** 2 <= 1 and y >= 2, (2, 2, 22, 13),
                (200, 60, 80, 255))
    return {"body": body, "armL": arms[0], "armR": arms[1], "head": head, "mouth": mouth}


def save_character(prefix, parts):
    """Writes prefix_body.png, prefix_armL.png, ... (the names tools/scenes.py's character_node uses)."""
    for part, canvas in parts.items():
        canvas.save(out("%s_%s.png" % (prefix, part)))


def kitchen_girl():
    """The kitchen's girl, who is also in the menu, the room selection and the bedroom."""
    return character(PINK, HAIR)


def friend():
    """Her friend of the menu and the bedroom."""
    return character(SKY, BLOND, shoes=DARK, bows=CANDY, pigtails=False)
