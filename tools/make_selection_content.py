# SPDX-License-Identifier: MIT
"""Draws the room selection's pictures: the background, the four room buttons (kitchen,
bedroom, bathroom, dining room), the clouds, the boy (the girl is the kitchen's) and the
touch-trail dot, and writes its scene files and the trail's particle file.

Run from the repository root: python3 tools/make_selection_content.py
Positions are design points (960 x 640, y up); canvases are y down; timelines run at 60 frames
a second, and every track keeps its keys inside the animation range it belongs to, because a
track acts whenever the frame lies between its first and last key.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (BLOND, BLUE, GREEN, INK, METAL, ORANGE, PINK, RED, WHITE, WOOD_DARK,  # noqa: E402
                 YELLOW, character, ellipse, out, save_character, write_json)
from scenes import ARM_REST, character_node, sprite, track  # noqa: E402

BUTTON = (240, 170)
BUTTONS = {"btn1": (340, 440), "btn2": (620, 440), "btn3": (340, 240), "btn4": (620, 240)}
CHARS = {"char1": (110, 110), "char2": (850, 110)}
CLOUDS = {"cloud1": (150, 585), "cloud2": (520, 610), "cloud3": (820, 575)}


# ---- Pictures

def background():
    c = Canvas(960, 640)
    c.gradient((150, 210, 255, 255), (215, 240, 255, 255))
    c.rect(0, 500, 960, 640, (140, 205, 110, 255))
    c.rect(0, 500, 960, 508, (110, 180, 90, 255))
    c.save(out("selection/bg.png"))
    sun = Canvas(120, 120)
    for i in range(12):
        a = i * math.pi / 6
        sun.line(60, 60, 60 + 56 * math.cos(a), 60 + 56 * math.sin(a), 8, (255, 200, 60, 255))
    sun.circle(60, 60, 36, YELLOW)
    sun.circle(48, 54, 4, INK)
    sun.circle(72, 54, 4, INK)
    sun.line(50, 72, 70, 72, 4, INK)
    sun.save(out("selection/sun.png"))


def card(wall, floor):
    w, h = BUTTON
    c = Canvas(w, h)
    c.rounded(0, 0, w, h, 26, INK)
    c.rounded(6, 6, w - 6, h - 6, 22, wall)
    c.rect(10, 120, w - 10, h - 12, floor)
    c.rounded(6, 112, w - 6, 124, 4, (255, 255, 255, 90))
    return c


def kitchen():
    c = card((255, 236, 150, 255), (230, 200, 160, 255))
    for x in range(10, 230, 20):  # checker floor
        for y in (124, 138):
            if (x // 20 + y // 14) % 2:
                c.rect(x, y, x + 20, y + 14, (250, 250, 250, 255))
    c.rounded(150, 30, 210, 140, 8, METAL)  # fridge
    c.rect(152, 70, 208, 73, INK)
    c.rect(196, 40, 200, 64, INK)
    c.rect(196, 80, 200, 110, INK)
    c.rounded(40, 80, 130, 140, 6, WHITE)  # stove
    c.circle(64, 82, 10, INK)
    c.circle(106, 82, 10, INK)
    c.rounded(52, 52, 90, 80, 8, RED)  # pot
    c.rect(46, 52, 96, 58, RED)
    c.circle(62, 40, 5, (255, 255, 255, 180))
    c.circle(74, 32, 6, (255, 255, 255, 150))
    c.rect(50, 100, 120, 130, (220, 220, 230, 255))
    return c


def bedroom():
    c = card((180, 210, 255, 255), (200, 150, 110, 255))
    c.rounded(150, 26, 210, 80, 6, WHITE)  # window
    c.rect(154, 30, 206, 76, (140, 200, 255, 255))
    c.rect(178, 30, 182, 76, WHITE)
    c.rounded(30, 70, 150, 130, 10, WOOD_DARK)  # bed
    c.rounded(26, 56, 44, 140, 6, WOOD_DARK)
    c.rounded(40, 70, 76, 92, 10, WHITE)  # pillow
    c.rounded(70, 80, 148, 124, 10, PINK)  # blanket
    for x in range(80, 146, 16):
        c.circle(x, 102, 4, WHITE)
    c.rect(180, 100, 186, 140, INK)  # lamp
    c.polygon([(166, 100), (200, 100), (192, 80), (174, 80)], YELLOW)
    return c


def bathroom():
    c = card((190, 240, 235, 255), (240, 240, 250, 255))
    for x in range(10, 230, 24):  # tiles
        c.rect(x, 10, x + 2, 120, (255, 255, 255, 160))
    for y in range(10, 120, 24):
        c.rect(10, y, 230, y + 2, (255, 255, 255, 160))
    c.rounded(30, 84, 180, 136, 20, WHITE)  # tub
    c.rect(30, 84, 180, 100, WHITE)
    c.rect(46, 134, 54, 146, INK)
    c.rect(156, 134, 164, 146, INK)
    for x, y, r in ((50, 82, 12), (70, 76, 14), (92, 80, 12), (114, 74, 15), (138, 80, 12), (160, 78, 11)):
        c.circle(x, y, r, (255, 255, 255, 230))
        c.ring(x, y, r, 2, (150, 200, 240, 255))
    c.rect(190, 24, 196, 90, METAL)  # shower
    c.rect(160, 24, 196, 30, METAL)
    c.circle(160, 36, 12, METAL)
    ellipse(c, 120, 58, 14, 10, YELLOW)  # duck
    c.circle(132, 48, 8, YELLOW)
    c.polygon([(138, 48), (148, 50), (138, 53)], ORANGE)
    c.circle(133, 46, 2, INK)
    return c


def dining_room():
    c = card((255, 210, 190, 255), (190, 130, 90, 255))
    c.rounded(96, 24, 144, 64, 6, (255, 245, 220, 255))  # picture on the wall
    c.circle(120, 44, 12, GREEN)
    c.rounded(30, 84, 210, 100, 6, (250, 250, 255, 255))  # table with its cloth
    c.polygon([(30, 96), (210, 96), (200, 118), (40, 118)], RED)
    c.rect(50, 118, 58, 145, WOOD_DARK)
    c.rect(182, 118, 190, 145, WOOD_DARK)
    for x in (70, 170):  # plates
        ellipse(c, x, 86, 18, 6, WHITE)
        ellipse(c, x, 86, 11, 3, METAL)
    c.rect(116, 60, 124, 86, (140, 200, 230, 255))  # vase and flower
    c.circle(120, 56, 8, PINK)
    c.circle(120, 56, 3, YELLOW)
    c.rounded(12, 70, 24, 145, 4, WOOD_DARK)  # chairs
    c.rounded(216, 70, 228, 145, 4, WOOD_DARK)
    return c


def cloud():
    c = Canvas(180, 90)
    for x, y, r in ((50, 55, 30), (90, 40, 38), (132, 55, 30), (70, 62, 26), (112, 62, 26)):
        c.circle(x, y, r, (255, 255, 255, 240))
    c.save(out("selection/cloud.png"))


def trail_dot():
    c = Canvas(16, 16)
    c.circle(8, 8, 7, (255, 255, 255, 140))
    c.circle(8, 8, 4, WHITE)
    c.save(out("particles/tinyExp.png"))


# ---- Scene files

def selection():
    clouds = {"name": "clouds", "z": 1, "children": [
        sprite(name, "selection/cloud.png", at, scale=0.8 + 0.1 * i) for i, (name, at) in enumerate(CLOUDS.items())]}
    buttons = {"name": "btns", "z": 2, "children": [
        sprite(name, picture, at, scale=0)
        for (name, at), picture in zip(BUTTONS.items(), ("selection/kitchen.png", "selection/bedroom.png",
                                                           "selection/bathroom.png", "selection/diningRoom.png"))]}
    root = {"name": "Selection", "size": [960, 640], "children": [
        sprite("bg", "selection/bg.png", (0, 0), z=-10, anchor=[0, 0]),
        sprite("sun", "selection/sun.png", (880, 560), z=0),
        clouds, buttons,
        character_node("char1", "characters/girl", CHARS["char1"]),
        character_node("char2", "characters/boy", CHARS["char2"]),
    ]}
    timeline = {"duration": 240, "animations": [{"name": "selectionAni", "start": 0, "end": 240}],
                "tracks": [track("sun", "rotation", [(0, 0), (120, 12), (240, 0)]),
                           track("sun", "scale", [(0, 1), (120, 1.08), (240, 1)])]}
    return {"root": root, "timeline": timeline}


def selection_buttons():
    tracks = []
    for i, name in enumerate(BUTTONS):
        start = 8 * i
        tracks.append(track(name, "scale", [(0, 0), (start, 0), (start + 24, 1.12), (start + 34, 1), (60, 1),
                                            (70, 1), (100 + 10 * i, 1.05), (130 + 10 * i, 1), (190, 1)]))
    # "incoming" ends on its key at 60, where every button is at full size; "btnsAni" keeps the
    # scale at or above 1, so a button's box never shrinks below its picture while it pulses.
    return {"root": {"name": "selectionBtns"},
            "timeline": {"duration": 190, "animations": [{"name": "incoming", "start": 0, "end": 60},
                                                         {"name": "btnsAni", "start": 70, "end": 190}],
                         "tracks": tracks}}


def selection_clouds():
    tracks = []
    for i, (name, (x, y)) in enumerate(CLOUDS.items()):
        dx = 40 + 15 * i if i % 2 == 0 else -(40 + 15 * i)
        tracks.append(track(name, "position", [(0, [x, y]), (300, [x + dx, y]), (600, [x, y])]))
    return {"root": {"name": "selection_clouds"},
            "timeline": {"duration": 600, "animations": [{"name": "cloudAni", "start": 0, "end": 600}],
                         "tracks": tracks}}


def selection_child(wave_arm):
    # Breathing acts on the body and head height; the gestures on the arms and the head's tilt,
    # so the two timelines on one child never move the same thing at once.
    other = "armL" if wave_arm == "armR" else "armR"
    sign = 1 if wave_arm == "armL" else -1
    return {"root": {"name": "selec_char"},
            "timeline": {"duration": 270,
                         "animations": [{"name": "breathing", "start": 10, "end": 130},
                                        {"name": "ani1", "start": 140, "end": 200},
                                        {"name": "ani2", "start": 210, "end": 270}],
                         "tracks": [
                             track("body", "scale", [(10, [1, 1]), (70, [1.03, 0.97]), (130, [1, 1])]),
                             track(wave_arm, "rotation", [(140, ARM_REST[wave_arm]), (155, sign * 150),
                                                          (170, sign * 120), (185, sign * 150),
                                                          (200, ARM_REST[wave_arm])]),
                             track(other, "rotation", [(210, ARM_REST[other]), (230, -sign * 60),
                                                       (270, ARM_REST[other])]),
                             track("head", "rotation", [(210, 0), (230, -sign * 10), (250, sign * 10),
                                                        (270, 0)]),
                         ]}}


if __name__ == "__main__":
    background()
    for name, draw_room in (("kitchen", kitchen), ("bedroom", bedroom), ("bathroom", bathroom),
                            ("diningRoom", dining_room)):
        draw_room().save(out("selection/%s.png" % name))
    cloud()
    save_character("characters/boy", character(GREEN, BLOND, shoes=INK, bows=None, pigtails=False,
                                               trousers=BLUE))
    trail_dot()
    write_json("scenes/Selection.csb", selection())
    write_json("scenes/selectionBtns.csb", selection_buttons())
    write_json("scenes/selection_clouds.csb", selection_clouds())
    write_json("scenes/selec_char1.csb", selection_child("armR"))
    write_json("scenes/selec_char2.csb", selection_child("armL"))
    write_json("particles/tinyExp.plist", {
        "duration": -1, "emissionRate": 60, "life": 0.45, "lifeVar": 0.15, "speed": 50, "speedVar": 25,
        "angle": 90, "angleVar": 180, "gravity": [0, -40], "positionVar": [5, 5],
        "startColor": [255, 255, 255, 255], "endColor": [200, 230, 255, 0], "startSize": 12, "endSize": 3,
        "maxParticles": 40, "picture": "particles/tinyExp.png"})
