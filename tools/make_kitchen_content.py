# SPDX-License-Identifier: MIT
"""Draws the kitchen's pictures: the room, its furniture, dirt, tools, items, the girl, the tool
panel, the decoration pictures and their thumbnails, the corner buttons and the particle dots.

Run from the repository root: python3 tools/make_kitchen_content.py
The output depends only on this script, tools/art.py and tools/draw.py.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (BLUE, DARK, DARK_GREEN, GREEN, INK, LIGHT_BLUE, METAL, METAL_DARK, ORANGE, PINK,  # noqa: E402
                 PURPLE, RED, TOUCH_SIDE, WHITE, WOOD, WOOD_DARK, YELLOW, at_least, box,
                 category_buttons, centred, ellipse, fill, fit, heart, kitchen_girl, out,
                 paint_brush, paste, save_character, shrink, sponge, star)


# ---- The room

def background():
    """960 x 640, drawn in picture space (y down); scene y = 640 - picture y."""
    c = Canvas(960, 640)
    y = lambda v: 640 - v  # noqa: E731 (scene height to picture row)
    fill(c, 0, 0, 960, y(170), (255, 238, 205, 255))
    for x in range(0, 960, 48):
        fill(c, x, 0, x + 24, y(170), (255, 232, 195, 255))
    # Tiles behind the counter.
    fill(c, 272, y(410), 752, y(345), (215, 236, 250, 255))
    for x in range(272, 752, 30):
        fill(c, x, y(410), x + 2, y(345), (180, 210, 235, 255))
    for v in range(345, 411, 22):
        fill(c, 272, y(v) - 1, 752, y(v) + 1, (180, 210, 235, 255))
    # Floor: two-tone checks, a skirting board.
    for row, v in enumerate(range(0, 170, 34)):
        for col, x in enumerate(range(0, 960, 80)):
            tone = (240, 205, 165, 255) if (row + col) % 2 else (252, 228, 195, 255)
            fill(c, x, y(v + 34), x + 80, y(v), tone)
    fill(c, 0, y(176), 960, y(166), WOOD_DARK)
    # Lower cabinets and the oven.
    fill(c, 280, y(332), 745, y(158), WOOD)
    for x0, x1 in ((288, 326), (456, 554), (564, 650), (656, 738)):
        box(c, x0, y(322), x1, y(168), 6, (232, 184, 130, 255))
        c.circle((x0 + x1) / 2, y(300), 5, WOOD_DARK)
    box(c, 334, y(322), 448, y(168), 6, METAL)
    box(c, 346, y(290), 436, y(190), 8, (70, 70, 90, 255))
    box(c, 354, y(282), 428, y(198), 6, (110, 110, 140, 255))
    fill(c, 350, y(312), 432, y(304), METAL_DARK)
    for k in range(4):
        c.circle(350 + k * 27, y(316), 4, DARK)
    fill(c, 272, y(346), 752, y(330), (245, 245, 250, 255))
    fill(c, 272, y(332), 752, y(328), METAL_DARK)
    for x in (360, 420):  # burners
        ellipse(c, x, y(349), 22, 4, (60, 60, 70, 255))
    # Wall cabinet (dust on it is a separate picture).
    fill(c, 560, y(545), 720, y(405), WOOD)
    for x0, x1 in ((568, 636), (644, 712)):
        box(c, x0, y(537), x1, y(413), 6, (232, 184, 130, 255))
    c.circle(628, y(470), 5, WOOD_DARK)
    c.circle(652, y(470), 5, WOOD_DARK)
    # A nail for the wall picture and a shelf line.
    c.circle(190, y(548), 3, INK)
    c.save(out("level1/bg.png"))


def fridge_body():
    c = Canvas(160, 432)
    box(c, 0, 0, 160, 432, 16, METAL_DARK)
    box(c, 5, 5, 155, 427, 12, (235, 240, 248, 255))
    box(c, 14, 14, 146, 418, 8, (200, 225, 240, 255))
    for v in (430, 330, 235):  # shelves at these scene heights; the body's top is at 561
        row = 561 - v
        fill(c, 14, row - 2, 146, row + 3, (250, 252, 255, 255))
        fill(c, 14, row + 3, 146, row + 5, METAL_DARK)
    fill(c, 30, 420, 50, 432, INK)
    fill(c, 110, 420, 130, 432, INK)
    c.save(out("level1/fridgeBody.png"))


def door_face(c, body, trim):
    box(c, 0, 0, 150, 420, 14, trim)
    box(c, 4, 4, 146, 416, 11, body)
    fill(c, 6, 150, 144, 154, trim)  # freezer line
    box(c, 128, 40, 138, 120, 5, METAL_DARK)  # handle


def door():
    c = Canvas(150, 420)
    door_face(c, (205, 238, 232, 255), (120, 170, 170, 255))
    c.save(out("level1/door.png"))


def crack():
    c = Canvas(44, 100)
    pts = [(22, 2), (12, 20), (28, 36), (10, 56), (26, 72), (16, 98)]
    for (xa, ya), (xb, yb) in zip(pts, pts[1:]):
        c.line(xa, ya, xb, yb, 5, (60, 50, 55, 255))
    c.line(28, 36, 40, 30, 3, (60, 50, 55, 255))
    c.line(10, 56, 2, 64, 3, (60, 50, 55, 255))
    c.save(out("level1/crack.png"))


def hood(body, trim, pattern=None):
    c = Canvas(150, 110)
    fill(c, 55, 0, 95, 40, trim)
    c.polygon([(20, 40), (130, 40), (148, 92), (2, 92)], trim)
    c.polygon([(24, 44), (126, 44), (142, 88), (8, 88)], body)
    box(c, 0, 90, 150, 110, 6, trim)
    fill(c, 60, 2, 90, 38, body)
    if pattern:
        pattern(c)
    return c


def plain_hood():
    hood(METAL, METAL_DARK).save(out("level1/hood.png"))


def pot(c, color, rim):
    c.polygon([(14, 62), (56, 62), (50, 98), (20, 98)], color)
    box(c, 10, 56, 60, 68, 4, rim)


def plain_plant():
    c = Canvas(70, 100)
    for a in (-0.9, -0.4, 0.1, 0.6):
        ellipse(c, 35 + 18 * math.sin(a), 38 - 10 * math.cos(a), 7, 16, (150, 170, 90, 255))
    pot(c, (200, 140, 100, 255), (170, 110, 80, 255))
    c.save(out("level1/plant.png"))


def empty_frame():
    c = Canvas(110, 90)
    for x in range(6, 104, 12):
        fill(c, x, 6, x + 6, 9, (200, 180, 160, 255))
        fill(c, x, 81, x + 6, 84, (200, 180, 160, 255))
    for v in range(6, 84, 12):
        fill(c, 6, v, 9, v + 6, (200, 180, 160, 255))
        fill(c, 101, v, 104, v + 6, (200, 180, 160, 255))
    c.line(55, 0, 20, 8, 2, INK)
    c.line(55, 0, 90, 8, 2, INK)
    c.save(out("level1/wallEmpty.png"))


def dirt():
    water = Canvas(160, 70)
    for cx, cy, rx, ry in ((80, 38, 70, 26), (40, 30, 30, 18), (120, 44, 34, 20), (70, 52, 40, 14)):
        ellipse(water, cx, cy, rx, ry, (90, 160, 240, 230))
    ellipse(water, 60, 30, 20, 6, (200, 230, 255, 220))
    ellipse(water, 110, 40, 10, 4, (200, 230, 255, 220))
    water.save(out("level1/water.png"))

    dust = Canvas(130, 70)
    for cx, cy, r in ((30, 44, 20), (56, 34, 26), (86, 38, 24), (106, 48, 18), (66, 52, 18)):
        dust.circle(cx, cy, r, (150, 150, 150, 235))
    for cx, cy, r in ((50, 30, 8), (84, 34, 6), (28, 44, 5)):
        dust.circle(cx, cy, r, (190, 190, 190, 235))
    for cx, cy in ((20, 60), (112, 26), (70, 14)):
        dust.circle(cx, cy, 4, (120, 120, 120, 235))
    dust.save(out("level1/dust.png"))

    def smudges(w, h, spots, name):
        c = Canvas(w, h)
        for cx, cy, rx, ry in spots:
            ellipse(c, cx, cy, rx, ry, (140, 120, 95, 215))
            ellipse(c, cx - rx * 0.3, cy - ry * 0.2, rx * 0.4, ry * 0.4, (110, 95, 75, 215))
        c.save(out(name))
    smudges(110, 80, [(30, 30, 24, 16), (72, 46, 30, 20), (40, 62, 16, 10), (92, 20, 12, 9)],
            "level1/dustFridge.png")
    smudges(140, 100, [(36, 36, 28, 20), (90, 30, 30, 18), (64, 70, 36, 20), (118, 74, 14, 12)],
            "level1/dustCabnet.png")


def basket_front(base, dark, name):
    c = Canvas(140, 95)
    c.polygon([(4, 20), (136, 20), (120, 93), (20, 93)], base)
    for v in (36, 52, 68, 84):
        c.line(10, v, 130, v, 3, dark)
    for x in range(24, 120, 16):
        c.line(x, 22, x + (70 - x) * 0.15, 92, 3, dark)
    box(c, 0, 12, 140, 26, 7, dark)
    c.save(out(name))


def basket_back():
    c = Canvas(140, 95)
    c.shape(lambda x, y: 56 ** 2 >= (x - 70) ** 2 + (y - 30) ** 2 >= 48 ** 2 and y < 30,
            (14, 0, 126, 30), (70, 150, 90, 255))
    ellipse(c, 70, 24, 66, 10, (40, 100, 60, 255))
    c.save(out("level1/basketBack.png"))


def items():
    """Loose kitchen things (item1..4) and fridge food (fItem1..4); returns the canvases."""
    made = {}
    cup = Canvas(60, 56)
    c = cup
    c.ring(48, 28, 12, 5, RED)
    box(c, 8, 8, 46, 54, 8, RED)
    fill(c, 12, 14, 42, 20, (255, 200, 200, 255))
    made["item1"] = cup
    plate = Canvas(76, 40)
    ellipse(plate, 38, 22, 36, 16, (120, 170, 230, 255))
    ellipse(plate, 38, 20, 26, 10, (225, 240, 255, 255))
    ellipse(plate, 38, 20, 14, 5, (200, 225, 250, 255))
    made["item2"] = plate
    apple = Canvas(52, 58)
    apple.circle(17, 34, 16, RED)
    apple.circle(34, 34, 16, RED)
    apple.circle(26, 42, 14, RED)
    apple.line(26, 20, 30, 6, 4, WOOD_DARK)
    ellipse(apple, 38, 10, 8, 4, GREEN)
    apple.circle(18, 28, 4, (255, 160, 160, 255))
    made["item3"] = apple
    bowl = Canvas(66, 46)
    bowl.shape(lambda x, y: ((x - 33) / 31) ** 2 + ((y - 12) / 32) ** 2 <= 1 and y >= 12, (2, 12, 64, 44), ORANGE)
    ellipse(bowl, 33, 12, 31, 6, (255, 190, 120, 255))
    for cx in (18, 33, 48):
        bowl.circle(cx, 30, 4, WHITE)
    made["item4"] = bowl

    milk = Canvas(40, 62)
    box(milk, 4, 14, 36, 60, 4, WHITE)
    milk.polygon([(4, 16), (20, 2), (36, 16)], (220, 230, 245, 255))
    fill(milk, 4, 30, 36, 44, BLUE)
    made["fItem1"] = milk
    jar = Canvas(44, 54)
    box(jar, 4, 12, 40, 52, 8, (230, 90, 120, 255))
    box(jar, 8, 2, 36, 14, 3, YELLOW)
    box(jar, 10, 24, 34, 40, 4, WHITE)
    made["fItem2"] = jar
    cheese = Canvas(62, 46)
    cheese.polygon([(4, 42), (58, 42), (58, 16), (4, 30)], YELLOW)
    cheese.polygon([(4, 30), (58, 16), (48, 8)], (255, 235, 140, 255))
    for cx, cy, r in ((18, 36, 4), (40, 30, 5), (52, 38, 3)):
        cheese.circle(cx, cy, r, ORANGE)
    made["fItem3"] = cheese
    carrot = Canvas(70, 40)
    carrot.polygon([(4, 20), (54, 8), (54, 32)], ORANGE)
    for a in (-0.5, 0, 0.5):
        carrot.line(54, 20, 54 + 14 * math.cos(a), 20 + 14 * math.sin(a), 5, GREEN)
    for x in (22, 34, 44):
        carrot.line(x, 16 + (44 - x) * 0.1, x + 4, 18, 2, (220, 110, 40, 255))
    made["fItem4"] = carrot
    for name, canvas in made.items():
        at_least(canvas).save(out("level1/%s.png" % name))
    return made


# ---- Tools and their icons

def tools():
    made = {}
    wiper = Canvas(80, 130)
    wiper.line(40, 4, 40, 96, 7, WOOD_DARK)
    box(wiper, 8, 92, 72, 104, 4, BLUE)
    for x in range(10, 72, 8):
        box(wiper, x, 100, x + 6, 128, 3, LIGHT_BLUE)
    made["wiper"] = wiper
    brush = Canvas(110, 64)
    box(brush, 4, 14, 78, 36, 10, (220, 90, 90, 255))
    for x in range(8, 76, 6):
        brush.line(x, 34, x - 2, 60, 3, YELLOW)
    brush.line(76, 22, 106, 12, 8, WOOD_DARK)
    made["brushDust"] = brush
    towel = Canvas(84, 62)
    box(towel, 4, 8, 80, 56, 8, PINK)
    for v in (20, 44):
        fill(towel, 6, v, 78, v + 5, WHITE)
    box(towel, 4, 4, 80, 14, 6, (240, 110, 150, 255))
    made["towel"] = towel
    made["sponge"] = sponge()
    # Its paint is the fridge door's colour.
    made["brush1"] = paint_brush((205, 238, 232, 255), (160, 220, 210, 255))
    hammer = Canvas(76, 120)
    box(hammer, 31, 26, 45, 118, 6, WOOD)
    box(hammer, 4, 4, 72, 30, 6, METAL_DARK)
    box(hammer, 8, 8, 68, 20, 4, METAL)
    made["hammer"] = hammer
    for name, canvas in made.items():
        at_least(canvas).save(out("level1/%s.png" % name))
    return made


def panel_and_buttons(tool):
    board = Canvas(100, 500)
    box(board, 0, 0, 100, 500, 20, (170, 120, 200, 255))
    box(board, 6, 6, 94, 494, 16, (240, 225, 250, 255))
    board.save(out("level1/panel.png"))
    btn = Canvas(84, 84)
    btn.circle(42, 42, 40, DARK)
    btn.circle(42, 42, 36, WHITE)
    btn.ring(42, 42, 31, 3, (220, 200, 240, 255))
    btn.save(out("level1/btn.png"))
    # The basket icon is the basket picture drawn again small.
    icons = {
        "icon_basket": _basket_picture(),
        "icon_wiper": tool["wiper"],
        "icon_brushDust": tool["brushDust"],
        "icon_hammer": tool["hammer"],
    }
    both = Canvas(100, 100)
    paste(both, tool["towel"], 2, 4)
    paste(both, tool["sponge"], 26, 46)
    icons["icon_towelSponge"] = both
    for name, canvas in icons.items():
        centred(fit(canvas, 56), 60).save(out("level1/%s.png" % name))


def _basket_picture():
    c = Canvas(140, 95)
    c.polygon([(4, 20), (136, 20), (120, 93), (20, 93)], WOOD)
    for v in (36, 52, 68, 84):
        c.line(10, v, 130, v, 3, WOOD_DARK)
    box(c, 0, 12, 140, 26, 7, WOOD_DARK)
    return c


# ---- Decoration pictures (categories 0 wall, 1 fridge, 2 hood, 3 plant; six each)

def wall_pictures():
    pics = []
    scenes = [
        lambda c: (fill(c, 10, 10, 100, 80, (170, 220, 255, 255)), c.circle(55, 44, 20, YELLOW)),
        lambda c: (fill(c, 10, 10, 100, 80, (200, 240, 200, 255)), fill(c, 34, 40, 76, 72, RED),
                   c.polygon([(28, 42), (55, 18), (82, 42)], ORANGE), fill(c, 50, 54, 60, 72, WOOD_DARK)),
        lambda c: (fill(c, 10, 10, 100, 80, (255, 230, 240, 255)), heart(c, 55, 40, 18, RED)),
        lambda c: (fill(c, 10, 10, 100, 80, (150, 210, 240, 255)), ellipse(c, 50, 46, 24, 14, ORANGE),
                   c.polygon([(70, 46), (88, 32), (88, 60)], ORANGE), c.circle(40, 42, 3, INK)),
        lambda c: (fill(c, 10, 10, 100, 80, (220, 240, 255, 255)),
                   [c.ring(55, 80, r, 6, col) for r, col in ((46, RED), (40, ORANGE), (34, YELLOW),
                                                            (28, GREEN), (22, BLUE))]),
        lambda c: (fill(c, 10, 10, 100, 80, (240, 250, 220, 255)), c.line(55, 76, 55, 40, 4, DARK_GREEN),
                   [c.circle(55 + 12 * math.cos(a), 34 + 12 * math.sin(a), 8, PINK)
                    for a in [i * math.pi / 3 for i in range(6)]], c.circle(55, 34, 7, YELLOW)),
    ]
    frames = [WOOD_DARK, (230, 170, 60, 255), PINK, BLUE, PURPLE, DARK_GREEN]
    for n, (draw_scene, frame) in enumerate(zip(scenes, frames), 1):
        c = Canvas(110, 90)
        box(c, 0, 0, 110, 90, 6, frame)
        draw_scene(c)
        pics.append(c)
    return pics


def fridge_pictures():
    pics = []
    looks = [
        ((255, 220, 230, 255), (220, 120, 150, 255), "hearts"),
        ((210, 235, 255, 255), (90, 140, 210, 255), "stars"),
        ((255, 245, 200, 255), (220, 170, 60, 255), "flowers"),
        ((215, 245, 210, 255), (90, 170, 90, 255), "fruit"),
        ((235, 220, 255, 255), (150, 110, 210, 255), "dots"),
        ((255, 230, 210, 255), (230, 130, 80, 255), "stripes"),
    ]
    for body, trim, kind in looks:
        c = Canvas(150, 420)
        door_face(c, body, trim)
        if kind == "hearts":
            for cx, cy, s in ((40, 70, 12), (90, 110, 10), (50, 230, 16), (100, 300, 13), (45, 360, 10)):
                heart(c, cx, cy, s, RED)
        elif kind == "stars":
            for cx, cy, r in ((40, 70, 16), (95, 100, 12), (55, 220, 20), (100, 290, 15), (45, 350, 13)):
                star(c, cx, cy, r, r * 0.45, YELLOW)
        elif kind == "flowers":
            for cx, cy in ((45, 80), (60, 240), (100, 320), (40, 370)):
                for i in range(6):
                    a = i * math.pi / 3
                    c.circle(cx + 10 * math.cos(a), cy + 10 * math.sin(a), 7, PINK)
                c.circle(cx, cy, 6, ORANGE)
        elif kind == "fruit":
            for cx, cy, col in ((45, 80, RED), (60, 230, ORANGE), (100, 300, RED), (45, 360, YELLOW)):
                c.circle(cx, cy, 14, col)
                ellipse(c, cx + 6, cy - 16, 6, 3, GREEN)
        elif kind == "dots":
            for i in range(14):
                c.circle(24 + (i * 37) % 100, 40 + (i * 53) % 360, 6 + i % 3 * 2, (i * 60 % 255, 150, 230, 255))
        else:
            for v in range(170, 410, 40):
                fill(c, 6, v, 124, v + 16, (255, 200, 150, 255))
            star(c, 70, 80, 22, 10, YELLOW)
        pics.append(c)
    return pics


def hood_pictures():
    def stripes(col):
        return lambda c: [fill(c, x, 48, x + 8, 86, col) for x in range(20, 130, 18)]

    def dots(col):
        return lambda c: [c.circle(x, 66, 6, col) for x in range(30, 125, 22)]

    def stars(col):
        return lambda c: [star(c, x, 66, 11, 5, col) for x in (40, 75, 110)]

    def hearts(col):
        return lambda c: [heart(c, x, 64, 8, col) for x in (40, 75, 110)]

    looks = [((255, 200, 210, 255), (210, 110, 140, 255), hearts(RED)),
             ((200, 225, 255, 255), (80, 130, 210, 255), stars(YELLOW)),
             ((220, 245, 200, 255), (90, 160, 80, 255), dots(WHITE)),
             ((255, 235, 170, 255), (220, 160, 50, 255), stripes(ORANGE)),
             ((230, 210, 255, 255), (140, 100, 200, 255), dots(PINK)),
             ((255, 220, 190, 255), (220, 120, 70, 255), stars(WHITE))]
    return [hood(b, t, p) for b, t, p in looks]


def plant_pictures():
    pics = []

    def leaves(c, col):
        for a in (-0.9, -0.4, 0.1, 0.6):
            ellipse(c, 35 + 18 * math.sin(a), 38 - 10 * math.cos(a), 7, 16, col)

    def flower(c, cx, cy, petal, centre):
        for i in range(5):
            a = i * 2 * math.pi / 5
            c.circle(cx + 8 * math.cos(a), cy + 8 * math.sin(a), 6, petal)
        c.circle(cx, cy, 5, centre)

    def tulips(c):
        for x in (22, 35, 48):
            c.line(x, 58, x, 30, 3, DARK_GREEN)
            c.polygon([(x - 8, 18), (x - 4, 32), (x + 4, 32), (x + 8, 18), (x, 26)], RED)

    def cactus(c):
        box(c, 27, 14, 43, 60, 8, DARK_GREEN)
        box(c, 12, 28, 22, 48, 5, DARK_GREEN)
        box(c, 48, 22, 58, 44, 5, DARK_GREEN)
        c.circle(35, 14, 5, PINK)

    def sunflower(c):
        c.line(35, 58, 35, 30, 4, DARK_GREEN)
        for i in range(10):
            a = i * math.pi / 5
            ellipse(c, 35 + 13 * math.cos(a), 24 + 13 * math.sin(a), 6, 6, YELLOW)
        c.circle(35, 24, 9, WOOD_DARK)

    def fern(c):
        leaves(c, GREEN)
        for a in (-1.2, 1.2):
            ellipse(c, 35 + 24 * math.sin(a), 44 - 6 * math.cos(a), 6, 14, DARK_GREEN)

    def daisies(c):
        leaves(c, GREEN)
        flower(c, 24, 22, WHITE, YELLOW)
        flower(c, 48, 28, WHITE, YELLOW)

    def roses(c):
        leaves(c, DARK_GREEN)
        for cx, cy in ((22, 26), (36, 16), (50, 28)):
            c.circle(cx, cy, 8, PINK)
            c.ring(cx, cy, 5, 2, RED)

    pots = [(BLUE, (60, 110, 200, 255)), (ORANGE, (210, 110, 40, 255)), (PINK, (220, 100, 140, 255)),
            (PURPLE, (130, 80, 180, 255)), (YELLOW, (220, 170, 40, 255)), (GREEN, DARK_GREEN)]
    for plant, (colour, rim) in zip((daisies, cactus, tulips, sunflower, fern, roses), pots):
        c = Canvas(70, 100)
        plant(c)
        pot(c, colour, rim)
        pics.append(c)
    return pics


def decoration():
    sets = [wall_pictures(), fridge_pictures(), hood_pictures(), plant_pictures()]
    for cat, pics in enumerate(sets):
        for n, pic in enumerate(pics, 1):
            pic.save(out("level1/item_%d/%d.png" % (cat, n)))
            thumb = Canvas(84, 84)
            box(thumb, 0, 0, 84, 84, 14, (255, 255, 255, 255))
            small = fit(pic, 72)
            paste(thumb, small, (84 - small.width) // 2, (84 - small.height) // 2)
            thumb.save(out("level1/item_%d/small/%d.png" % (cat, n)))
    return [s[0] for s in sets]


def grid_controls():
    panel = Canvas(90, 450)
    box(panel, 0, 0, 90, 450, 16, (170, 120, 200, 255))
    box(panel, 5, 5, 85, 445, 12, (240, 225, 250, 255))
    panel.save(out("level1/gridPanel.png"))
    for name, flip in (("up", False), ("down", True)):
        c = Canvas(64, TOUCH_SIDE)
        box(c, 2, 2, 62, 58, 16, DARK)
        box(c, 6, 6, 58, 54, 12, ORANGE)
        pts = [(16, 40), (32, 18), (48, 40)]
        if flip:
            pts = [(x, TOUCH_SIDE - y) for x, y in pts]
        c.polygon(pts, WHITE)
        c.save(out("level1/%s.png" % name))
    done = Canvas(84, 84)
    done.circle(42, 42, 40, DARK_GREEN)
    done.circle(42, 42, 35, GREEN)
    done.line(22, 44, 36, 58, 9, WHITE)
    done.line(36, 58, 62, 28, 9, WHITE)
    done.save(out("level1/done.png"))
    arrow = Canvas(44, 56)
    arrow.polygon([(22, 54), (2, 28), (14, 28), (14, 2), (30, 2), (30, 28), (42, 28)], RED)
    arrow.save(out("level1/arrow.png"))
    bar = Canvas(300, 34)
    box(bar, 0, 0, 300, 34, 16, DARK)
    box(bar, 4, 4, 296, 30, 12, WHITE)
    bar.save(out("level1/barFrame.png"))
    fillbar = Canvas(288, 22)
    box(fillbar, 0, 0, 288, 22, 10, GREEN)
    fill(fillbar, 10, 4, 278, 8, (190, 240, 170, 255))
    fillbar.save(out("level1/barFill.png"))


# ---- The girl (tools/art.py draws every child)

def girl():
    save_character("characters/girl", kitchen_girl())


# ---- Corner buttons, hint hand, overlay, particle dots

def badge(colour):
    c = Canvas(64, 64)
    c.circle(32, 32, 31, DARK)
    c.circle(32, 32, 27, colour)
    return c


def corner_button(c, name):
    """Drawn at 64 and saved at TOUCH_SIDE: the rooms stand these buttons (and the sound button)
    TOUCH_SIDE points apart, so larger boxes would overlap."""
    shrink(c, TOUCH_SIDE, TOUCH_SIDE).save(out(name))


def corner_buttons():
    c = badge(ORANGE)
    for i, col in enumerate((RED, YELLOW, GREEN, BLUE)):
        box(c, 18 + (i % 2) * 15, 18 + (i // 2) * 15, 31 + (i % 2) * 15, 31 + (i // 2) * 15, 3, col)
    corner_button(c, "misc/moreGames.png")
    c = badge(ORANGE)
    c.polygon([(14, 32), (32, 14), (50, 32)], WHITE)
    fill(c, 20, 31, 44, 48, WHITE)
    fill(c, 28, 37, 36, 48, ORANGE)
    corner_button(c, "misc/home.png")
    c = badge(GREEN)
    c.polygon([(22, 16), (46, 32), (22, 48)], WHITE)
    corner_button(c, "misc/next.png")
    c = badge(BLUE)
    box(c, 14, 22, 50, 46, 5, WHITE)
    fill(c, 24, 18, 38, 24, WHITE)
    c.circle(32, 34, 8, BLUE)
    c.circle(32, 34, 5, WHITE)
    corner_button(c, "misc/camera.png")
    hand = Canvas(60, 72)
    box(hand, 23, 2, 35, 40, 6, WHITE)
    box(hand, 12, 30, 50, 66, 12, WHITE)
    for x in (35, 43):
        box(hand, x, 26, x + 9, 44, 4, WHITE)
    box(hand, 6, 36, 16, 52, 5, WHITE)
    outline = Canvas(60, 72)
    for canvas_y in range(72):
        for canvas_x in range(60):
            if hand.pixels[canvas_y * 60 + canvas_x][3] > 128:
                for dx, dy in ((-2, 0), (2, 0), (0, -2), (0, 2)):
                    outline.blend(canvas_x + dx, canvas_y + dy, INK)
    paste(outline, hand, 0, 0)
    outline.save(out("misc/hand-XS.png"))
    black = Canvas(100, 100, (0, 0, 0, 255))
    black.save(out("misc/black.png"))


def particle_dots():
    s = Canvas(32, 32)
    star(s, 16, 17, 15, 6, WHITE)
    s.save(out("particles/burstStar.png"))
    b = Canvas(32, 32)
    b.ring(16, 16, 14, 3, WHITE)
    b.circle(11, 11, 4, WHITE)
    b.circle(16, 16, 12, (255, 255, 255, 70))
    b.save(out("particles/bubble.png"))
    p = Canvas(32, 32)
    p.circle(16, 16, 14, (255, 255, 255, 120))
    p.circle(16, 16, 9, (255, 255, 255, 200))
    p.save(out("particles/puff.png"))
    k = Canvas(24, 24)
    k.polygon([(12, 0), (14, 10), (24, 12), (14, 14), (12, 24), (10, 14), (0, 12), (10, 10)], WHITE)
    k.save(out("particles/sparkle.png"))


if __name__ == "__main__":
    background()
    fridge_body()
    door()
    crack()
    plain_hood()
    plain_plant()
    empty_frame()
    dirt()
    basket_front(WOOD, WOOD_DARK, "level1/basket.png")
    basket_front((110, 190, 120, 255), (60, 130, 80, 255), "level1/basketFront.png")
    basket_back()
    items()
    made_tools = tools()
    panel_and_buttons(made_tools)
    category_buttons(decoration(), "level1", 50)
    grid_controls()
    girl()
    corner_buttons()
    particle_dots()
