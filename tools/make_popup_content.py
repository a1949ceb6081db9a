"""Draws the pictures of the level-up popup and the exit popup, the dimming layer and the
burst particles, and writes their scene and particle files.

Run from the repository root: python3 tools/make_popup_content.py
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (CANDY, CREAM, DARK, GOLD, GRASS, ORANGE, RED, SKY, WHITE, curve_heart, out,  # noqa: E402
                 star_points, write_json)
from scenes import sprite, track  # noqa: E402


def panel(width, height, fill, edge):
    c = Canvas(width, height)
    c.rounded(0, 0, width, height, 48, edge)
    c.rounded(10, 10, width - 10, height - 10, 40, fill)
    c.rounded(24, 24, width - 24, 60, 18, (255, 255, 255, 110))
    return c


def ribbon(width, stars, color):
    """A caption without letters: a ribbon with a row of stars."""
    c = Canvas(width, 96)
    c.polygon([(0, 30), (60, 30), (60, 90), (0, 90), (22, 60)], (color[0] * 3 // 4, color[1] * 3 // 4, color[2] * 3 // 4, 255))
    c.polygon([(width, 30), (width - 60, 30), (width - 60, 90), (width, 90), (width - 22, 60)],
              (color[0] * 3 // 4, color[1] * 3 // 4, color[2] * 3 // 4, 255))
    c.rounded(30, 8, width - 30, 80, 16, color)
    step = (width - 120) / max(1, stars - 1) if stars > 1 else 0
    for i in range(stars):
        x = 60 + i * step if stars > 1 else width / 2
        c.polygon(star_points(x, 44, 26, 11), GOLD)
        c.polygon(star_points(x, 44, 16, 7), (255, 235, 140, 255))
    return c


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
    panel(520, 380, CREAM, ORANGE).save(out("levelUp/panel.png"))
    ribbon(440, 3, CANDY).save(out("levelUp/caption.png"))
    last = ribbon(440, 5, SKY)  # the last room: more stars on another colour
    last.save(out("levelUp/captionLast.png"))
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
