# SPDX-License-Identifier: MIT
"""Draws the pictures of the level-up popup and the exit popup, the dimming layer and the
burst particles, and writes their scene and particle files.

Run from the repository root: python3 tools/make_popup_content.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (CANDY, CREAM, DARK, GOLD, GRASS, ORANGE, RED, SKY, WHITE, WOOD_DARK, box,  # noqa: E402
                 curve_heart, fill, out, paste, shrink, star, star_points, write_json)
from lettering import bubbly  # noqa: E402
from make_selection_content import bathroom, bedroom, dining_room, kitchen  # noqa: E402
from scenes import sprite, track  # noqa: E402


def panel(width, height, fill, edge):
    c = Canvas(width, height)
    c.rounded(0, 0, width, height, 48, edge)
    c.rounded(10, 10, width - 10, height - 10, 40, fill)
    c.rounded(24, 24, width - 24, 60, 18, (255, 255, 255, 110))
    return c


def ribbon(width, words, color, letters):
    """A caption: a ribbon carrying its words in big friendly letters."""
    c = Canvas(width, 96)
    shade = (color[0] * 3 // 4, color[1] * 3 // 4, color[2] * 3 // 4, 255)
    c.polygon([(0, 30), (60, 30), (60, 90), (0, 90), (22, 60)], shade)
    c.polygon([(width, 30), (width - 60, 30), (width - 60, 90), (width, 90), (width - 22, 60)], shade)
    c.rounded(30, 8, width - 30, 80, 16, color)
    text = bubbly(words, 40, letters, DARK, wave=2, border=3)
    paste(c, text, (width - text.width) // 2, 44 - text.height // 2)
    return c


def trophy():
    c = Canvas(150, 190)
    for side in (-1, 1):  # the handles
        c.ring(75 + side * 58, 52, 22, 8, GOLD)
    c.shape(lambda x, y: ((x - 75) / 58) ** 2 + ((y - 20) / 90) ** 2 <= 1 and y >= 20, (17, 20, 133, 110), GOLD)
    fill(c, 17, 14, 133, 26, ORANGE)
    c.shape(lambda x, y: ((x - 55) / 14) ** 2 + ((y - 50) / 34) ** 2 <= 1, (40, 16, 70, 84), (255, 240, 160, 255))
    box(c, 64, 104, 86, 148, 6, ORANGE)
    box(c, 36, 144, 114, 166, 8, GOLD)
    box(c, 26, 162, 124, 188, 8, WOOD_DARK)
    star(c, 75, 60, 24, 10, WHITE)
    return c


def reward(panel_canvas):
    """What the child has won, on the panel under the caption: the house's clean rooms, the cup
    and a star."""
    rooms = Canvas(170, 130)
    box(rooms, 0, 0, 170, 130, 14, WOOD_DARK)
    box(rooms, 6, 6, 164, 124, 10, CREAM)
    for k, draw_room in enumerate((kitchen, bedroom, bathroom, dining_room)):
        paste(rooms, shrink(draw_room(), 72, 51), 10 + (k % 2) * 78, 11 + (k // 2) * 57)
    paste(panel_canvas, rooms, 28, 150)
    paste(panel_canvas, trophy(), 185, 118)
    star(panel_canvas, 420, 212, 62, 27, ORANGE)
    star(panel_canvas, 420, 212, 52, 22, GOLD)
    star(panel_canvas, 408, 198, 16, 7, (255, 240, 160, 255))
    for x, y in ((190, 132), (345, 300), (480, 140)):
        star(panel_canvas, x, y, 12, 5, GOLD)


def round_button(name, color, icon):
    c = Canvas(112, 112)
    c.circle(56, 60, 52, (0, 0, 0, 60))
    c.circle(56, 54, 52, DARK)
    c.circle(56, 54, 46, color)
    c.circle(46, 40, 14, (255, 255, 255, 90))
    icon(c)
    c.save(out(name))


def home_icon(c):
    c.polygon([(56, 24), (86, 52), (26, 52)], WHITE)
    c.rect(34, 52, 78, 82, WHITE)
    c.rect(50, 62, 62, 82, SKY)


def replay_icon(c):
    c.shape(lambda x, y: 14 ** 2 <= (x - 56) ** 2 + (y - 56) ** 2 <= 24 ** 2 and not (x > 56 and y < 56),
            (30, 30, 82, 82), WHITE)
    c.polygon([(56, 20), (76, 32), (56, 44)], WHITE)


def next_icon(c):
    c.polygon([(38, 28), (80, 54), (38, 80)], WHITE)


def level_up():
    board = panel(520, 380, CREAM, ORANGE)
    reward(board)
    board.save(out("levelUp/panel.png"))
    ribbon(440, "Well done!", CANDY, [WHITE, (255, 240, 160, 255)]).save(out("levelUp/caption.png"))
    # The last room: the whole house is clean.
    ribbon(440, "All clean!", SKY, [GOLD, WHITE]).save(out("levelUp/captionLast.png"))
    round_button("levelUp/home.png", SKY, home_icon)
    round_button("levelUp/replay.png", ORANGE, replay_icon)
    round_button("levelUp/next.png", GRASS, next_icon)

    h = Canvas(32, 32)
    curve_heart(h, 16, 17, 12, CANDY)
    h.save(out("particles/heart.png"))
    s = Canvas(32, 32)
    s.polygon(star_points(16, 17, 15, 6), GOLD)
    s.save(out("particles/star.png"))

    common = {"emissionRate": 60, "speedVar": 60, "angle": 90, "angleVar": 70,
              "positionVar": [20, 10], "startSize": 28, "endSize": 12}
    write_json("particles/heart.plist", dict(common, duration=0.4, life=1.0, lifeVar=0.3, speed=160,
                                             gravity=[0, -120], startColor=[255, 140, 190, 255],
                                             endColor=[255, 90, 150, 0], maxParticles=40,
                                             picture="particles/heart.png"))
    write_json("particles/star.plist", dict(common, duration=0.6, emissionRate=90, life=1.2, lifeVar=0.3,
                                            speed=220, angleVar=180, gravity=[0, -200],
                                            startColor=[255, 230, 90, 255], endColor=[255, 170, 40, 0],
                                            maxParticles=70, picture="particles/star.png"))

    def scale_keys(node, keys):
        return track(node, "scale", keys)

    write_json("scenes/levelUpMenu.csb", {
        "root": {"name": "levelUpMenu", "children": [
            sprite("popup", "levelUp/panel.png", [480, 360], z=1, children=[
                sprite("Text", "levelUp/caption.png", [260, 330]),
                sprite("Text1", "levelUp/captionLast.png", [260, 330], visible=False),
            ]),
            sprite("home", "levelUp/home.png", [330, 150], z=2),
            sprite("replay", "levelUp/replay.png", [480, 150], z=2),
            sprite("next", "levelUp/next.png", [630, 150], z=2),
            {"name": "heart0", "kind": "particle", "file": "particles/heart.plist", "position": [300, 420], "z": 3},
            {"name": "heart1", "kind": "particle", "file": "particles/heart.plist", "position": [660, 420], "z": 3},
            {"name": "star", "kind": "particle", "file": "particles/star.plist", "position": [480, 470], "z": 3},
        ]},
        "timeline": {
            "duration": 160,
            "animations": [{"name": "ToyRewardGiven", "start": 0, "end": 72},
                           {"name": "TextAni", "start": 90, "end": 150}],
            "tracks": [
                scale_keys("popup", [(0, 0), (30, 1.1), (40, 1)]),
                scale_keys("home", [(0, 0), (40, 0), (56, 1)]),
                scale_keys("replay", [(0, 0), (48, 0), (64, 1)]),
                scale_keys("next", [(0, 0), (56, 0), (72, 1)]),
                scale_keys("Text", [(90, 1), (120, 1.08), (150, 1)]),
                scale_keys("Text1", [(90, 1), (120, 1.08), (150, 1)]),
            ],
        },
    })


def tick_button(name, color, mark):
    c = Canvas(150, 96)
    c.rounded(0, 6, 150, 96, 30, (0, 0, 0, 60))
    c.rounded(0, 0, 150, 90, 30, DARK)
    c.rounded(6, 6, 144, 84, 26, color)
    c.rounded(18, 12, 132, 30, 9, (255, 255, 255, 90))
    mark(c)
    c.save(out(name))


def tick(c):
    c.line(50, 48, 68, 66, 12, WHITE)
    c.line(66, 66, 102, 28, 12, WHITE)


def cross(c):
    c.line(55, 25, 95, 65, 12, WHITE)
    c.line(95, 25, 55, 65, 12, WHITE)


def exit_menu():
    panel(560, 380, CREAM, SKY).save(out("exitMenu/panel.png"))
    # The question without letters: a door with an arrow going out of it.
    q = Canvas(220, 140)
    q.rounded(40, 10, 120, 130, 10, ORANGE)
    q.rounded(50, 20, 110, 130, 6, DARK)
    q.circle(98, 78, 5, GOLD)
    q.line(120, 70, 188, 70, 14, GRASS)
    q.polygon([(180, 44), (214, 70), (180, 96)], GRASS)
    q.save(out("exitMenu/question.png"))
    tick_button("exitMenu/yes.png", GRASS, tick)
    tick_button("exitMenu/no.png", RED, cross)

    dim = Canvas(16, 16, (0, 0, 0, 150))
    # Not "black.png": that name belongs to the rooms' full-width overlay in misc/.
    dim.save(out("Armatures/dim.png"))
    write_json("Armatures/black.csb", {"root": {"name": "black", "children": [
        {"name": "dim", "kind": "sprite", "picture": "Armatures/dim.png", "position": [480, 320],
         "scale": [60, 40]}]}})

    shown, away = [480, 320], [480, 1300]  # away: far above the screen, out of reach of touches
    write_json("scenes/exitMenu.csb", {
        "root": {"name": "exitMenu", "children": [
            {"name": "text", "kind": "sprite", "picture": "exitMenu/panel.png", "position": away, "children": [
                {"name": "question", "kind": "sprite", "picture": "exitMenu/question.png", "position": [280, 250]},
                {"name": "yes", "kind": "sprite", "picture": "exitMenu/yes.png", "position": [160, 90]},
                {"name": "no", "kind": "sprite", "picture": "exitMenu/no.png", "position": [400, 90]},
            ]},
        ]},
        "timeline": {
            "duration": 70,
            "animations": [{"name": "exitIn", "start": 0, "end": 30},
                           {"name": "exitOut", "start": 40, "end": 70}],
            "tracks": [{"node": "text", "property": "position", "keys": [
                {"frame": 0, "value": away}, {"frame": 24, "value": [480, 300]}, {"frame": 30, "value": shown},
                {"frame": 40, "value": shown}, {"frame": 70, "value": away}]}],
        },
    })


if __name__ == "__main__":
    level_up()
    exit_menu()
