# SPDX-License-Identifier: MIT
"""Draws the main menu's pictures (background, title, girls, clock, buttons, rate-us panel,
cookie notice), the privacy popup's panels and cross, the house-ad overlay's pictures, and
writes their scene files.

Run from the repository root: python3 tools/make_menu_content.py
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
from art import (BROWN, CANDY, CREAM, DARK, GOLD, GRASS, INK, ORANGE, PURPLE, RED,  # noqa: E402
                 SKY, WHITE, friend, out, save_character, star_points, write_json)
from lettering import Lettering, bubbly, paint, paragraph  # noqa: E402
from scenes import ARM_REST, character_node, sprite, track  # noqa: E402

COOKIE_TEXT_LEFT = 168


def round_button(name, size, color, icon):
    c = Canvas(size, size)
    r = size / 2 - 3
    c.circle(size / 2, size / 2 + 3, r, (0, 0, 0, 60))
    c.circle(size / 2, size / 2, r, DARK)
    c.circle(size / 2, size / 2, r - 6, color)
    c.circle(size * 0.38, size * 0.34, r * 0.25, (255, 255, 255, 90))
    icon(c, size)
    c.save(out(name))


# ---- Pictures

def background():
    # Drawn at half size and scaled up by the scene file: the python canvas is slow.
    c = Canvas(480, 320)
    c.gradient((190, 230, 255, 255), (255, 236, 210, 255))
    c.rect(0, 230, 480, 320, (236, 196, 150, 255))  # floor
    for x in range(0, 480, 40):
        c.rect(x, 230, x + 2, 320, (210, 170, 125, 255))
    c.rect(0, 226, 480, 232, (200, 150, 110, 255))
    c.rounded(40, 40, 130, 140, 8, WHITE)  # window
    c.rect(46, 46, 124, 134, (160, 215, 255, 255))
    c.rect(83, 46, 87, 134, WHITE)
    c.rect(46, 88, 124, 92, WHITE)
    c.save(out("mainMenu/bg.png"))
    cloud = Canvas(120, 60)
    for cx, cy, r in ((35, 38, 20), (60, 28, 26), (88, 38, 20)):
        cloud.circle(cx, cy, r, (255, 255, 255, 230))
    cloud.save(out("mainMenu/cloud.png"))


def title():
    bubbly("Plumtwiggle", 92, [CANDY, ORANGE, GOLD, GRASS, SKY, PURPLE], DARK, wave=6).save(out("mainMenu/title.png"))


def clock():
    c = Canvas(124, 124)
    c.circle(62, 62, 60, BROWN)
    c.circle(62, 62, 52, CREAM)
    for i in range(12):
        a = i * math.pi / 6
        c.circle(62 + 44 * math.sin(a), 62 - 44 * math.cos(a), 4 if i % 3 else 6, DARK)
    c.circle(62, 62, 5, DARK)
    c.save(out("mainMenu/clock.png"))
    for name, length, width in (("needle1", 40, 6), ("needle2", 30, 8)):
        n = Canvas(width + 4, length)
        n.rounded(2, 0, width + 2, length, width / 2, DARK)
        n.save(out(f"mainMenu/{name}.png"))


def buttons():
    def play_icon(c, s):
        c.polygon([(s * 0.38, s * 0.28), (s * 0.74, s * 0.5), (s * 0.38, s * 0.72)], WHITE)
    round_button("mainMenu/play.png", 180, GRASS, play_icon)

    def apps_icon(c, s):
        for i in range(2):
            for j in range(2):
                c.rounded(s * (0.3 + 0.22 * i), s * (0.3 + 0.22 * j), s * (0.48 + 0.22 * i), s * (0.48 + 0.22 * j),
                          5, (WHITE, GOLD, SKY, CANDY)[i * 2 + j])
    round_button("mainMenu/moreFun.png", 100, PURPLE, apps_icon)

    def shield_icon(c, s):
        c.polygon([(s * 0.5, s * 0.25), (s * 0.72, s * 0.33), (s * 0.68, s * 0.6), (s * 0.5, s * 0.76),
                   (s * 0.32, s * 0.6), (s * 0.28, s * 0.33)], WHITE)
        c.polygon([(s * 0.5, s * 0.33), (s * 0.64, s * 0.38), (s * 0.61, s * 0.57), (s * 0.5, s * 0.68),
                   (s * 0.5, s * 0.33)], SKY)
    round_button("mainMenu/privacy.png", 84, SKY, shield_icon)

    def star_icon(c, s):
        c.polygon(star_points(s / 2, s / 2 + 2, s * 0.3, s * 0.13), GOLD)
    round_button("mainMenu/rateus.png", 96, ORANGE, star_icon)

    # The house-ad overlay's privacy node: the overlay looks it up and hides it with its exit
    # panel, but nothing acts on a press of it (the menu's shield opens the privacy popup). It
    # draws nothing, so that nothing looks pressable there; its size stays that of a button.
    Canvas(64, 64).save(out("mainAd/privacyBtn.png"))

    def cross_icon(c, s):
        c.line(s * 0.32, s * 0.32, s * 0.68, s * 0.68, s * 0.12, WHITE)
        c.line(s * 0.68, s * 0.32, s * 0.32, s * 0.68, s * 0.12, WHITE)
    round_button("privecypolicy/cross.png", 96, RED, cross_icon)
    round_button("mainAd/cross.png", 64, RED, cross_icon)

    def check_icon(c, s):
        c.line(s * 0.3, s * 0.52, s * 0.45, s * 0.68, s * 0.12, WHITE)
        c.line(s * 0.43, s * 0.68, s * 0.72, s * 0.34, s * 0.12, WHITE)
    round_button("rateus/yes.png", 96, GRASS, check_icon)
    round_button("rateus/no.png", 96, RED, cross_icon)

    ok = Canvas(124, 64)
    ok.rounded(0, 0, 124, 64, 26, DARK)
    ok.rounded(5, 5, 119, 59, 22, GRASS)
    word = Lettering(30).mask("OK")
    paint(ok, word, 62 - word.width // 2, 32 - word.height // 2, WHITE)
    ok.save(out("privecypolicy/okbtn.png"))


def panels():
    p = Canvas(480, 300)
    p.rounded(0, 0, 480, 300, 40, ORANGE)
    p.rounded(10, 10, 470, 290, 32, CREAM)
    question = Lettering(26).mask("Do you like the game?")
    paint(p, question, 240 - question.width // 2, 14, DARK)
    # The stars stand above the tick and the cross (rateusland.csb), clear of them.
    for i in range(5):
        p.polygon(star_points(100 + i * 70, 84, 28, 12), GOLD)
    p.save(out("rateus/panel.png"))

    # The first run's notice, read by a parent: what is stored, the ads, where the privacy page
    # is. The sound button covers its left end and the OK button its right end: the words stay
    # between them.
    cookies = Canvas(960, 83)
    cookies.rect(0, 0, 960, 83, (255, 244, 220, 245))
    cookies.rect(0, 0, 960, 5, BROWN)
    cookies.circle(128, 44, 26, (215, 160, 95, 255))  # a cookie
    for cx, cy in ((118, 36), (136, 50), (126, 58), (140, 34)):
        cookies.circle(cx, cy, 4, BROWN)
    paragraph(cookies, ["This game keeps its settings on this device and shows ads;",
                        "ad partners may store cookies to choose them.",
                        "Tap this notice to read our privacy page, or OK to go on."],
              COOKIE_TEXT_LEFT, 10, 17, INK, leading=1.12)
    cookies.save(out("privecypolicy/cookiesBg.png"))

    # The frame has a window where the page shows through.
    frame = Canvas(860, 480)
    frame.rounded(0, 0, 860, 480, 40, PURPLE)
    frame.pixels = [p if not (30 <= i % 860 < 830 and 40 <= i // 860 < 440) else [0, 0, 0, 0]
                    for i, p in enumerate(frame.pixels)]
    frame.save(out("privecypolicy/backPenal.png"))
    Canvas(820, 420, WHITE).save(out("privecypolicy/white.png"))

    ad = Canvas(400, 260)
    ad.rounded(0, 0, 400, 260, 30, SKY)
    ad.rounded(10, 10, 390, 250, 24, CREAM)
    ad.save(out("mainAd/ad.png"))
    thumb = Canvas(100, 100)
    thumb.rounded(0, 0, 100, 100, 20, GOLD)
    thumb.save(out("mainAd/newImg.png"))
    link = Canvas(180, 40)
    link.rounded(0, 0, 180, 40, 16, SKY)
    link.save(out("mainAd/link.png"))


# ---- Scene files

def scenes():
    write_json("scenes/mainMenu.csb", {
        "root": {"name": "mainMenu", "children": [
            sprite("bg", "mainMenu/bg.png", [0, 0], anchor=[0, 0], scale=2),
            sprite("cloud1", "mainMenu/cloud.png", [300, 600], z=1),
            sprite("cloud2", "mainMenu/cloud.png", [760, 560], z=1, scale=0.8),
            sprite("clock", "mainMenu/clock.png", [480, 395], z=2, children=[
                sprite("needle1", "mainMenu/needle1.png", [62, 62], anchor=[0.5, 0.05]),
                sprite("needle2", "mainMenu/needle2.png", [62, 62], anchor=[0.5, 0.05], rotation=90),
            ]),
            # The kitchen's girl and her friend, larger than in the rooms.
            character_node("girl1", "characters/girl", [175, 110], scale=1.4),
            character_node("girl2", "characters/friend", [785, 110], scale=1.4),
            sprite("title", "mainMenu/title.png", [480, 555], z=4),
            sprite("playBtn", "mainMenu/play.png", [480, 180], z=4),
            {"name": "playParticle", "kind": "particle", "file": "particles/playSparkle.plist",
             "position": [480, 180], "z": 5},
            sprite("moreFun", "mainMenu/moreFun.png", [890, 470], z=4),
            sprite("privacybtn", "mainMenu/privacy.png", [70, 585], z=4),
            sprite("rateusbtn", "mainMenu/rateus.png", [890, 585], z=4),
        ]},
        "timeline": {"duration": 600, "animations": [{"name": "mainAni", "start": 0, "end": 600}], "tracks": [
            track("cloud1", "position", [(0, [300, 600]), (300, [380, 604]), (600, [300, 600])]),
            track("cloud2", "position", [(0, [760, 560]), (300, [690, 556]), (600, [760, 560])]),
        ]},
    })
    write_json("particles/playSparkle.plist", {
        "duration": 0.6, "emissionRate": 80, "life": 0.8, "lifeVar": 0.2, "speed": 160, "speedVar": 50,
        "angle": 90, "angleVar": 180, "gravity": [0, -100], "positionVar": [40, 40],
        "startColor": [255, 240, 140, 255], "endColor": [255, 180, 60, 0], "startSize": 20, "endSize": 6,
        "maxParticles": 60, "picture": "particles/sparkle.png"})

    def button_timeline(name, node, extra):
        anims = [{"name": "inComing", "start": 0, "end": 30}, {"name": "ani", "start": 40, "end": 100}]
        keys = [(0, 0.5), (20, 1.15), (30, 1), (40, 1), (70, 1.08), (100, 1)]
        if extra:
            anims.append({"name": "outGoing", "start": 110, "end": 130})
            keys += [(110, 1), (120, 1.25), (130, 0.7)]
        write_json(f"scenes/{name}", {"root": {"name": node},
                                      "timeline": {"duration": 130 if extra else 100, "animations": anims,
                                                   "tracks": [track(node, "scale", keys)]}})
    button_timeline("MainplayBtn.csb", "playBtn", True)
    button_timeline("MainmoreFun.csb", "moreFun", False)
    write_json("scenes/Maintitle.csb", {"root": {"name": "title"}, "timeline": {
        "duration": 200,
        "animations": [{"name": "inComing", "start": 0, "end": 30}, {"name": "ani", "start": 40, "end": 160},
                       {"name": "touchani", "start": 170, "end": 200}],
        "tracks": [track("title", "scale", [(0, 0.4), (20, 1.1), (30, 1), (40, 1), (100, 1.04), (160, 1)]),
                   track("title", "rotation", [(170, 0), (178, -6), (186, 6), (194, -3), (200, 0)])]}})
    for i, arm in ((1, "armR"), (2, "armL")):
        write_json(f"scenes/main_girl{i}.csb", {"root": {"name": f"girl{i}"}, "timeline": {
            "duration": 260,
            "animations": [{"name": "breathing", "start": 0, "end": 120}, {"name": "ani1", "start": 130, "end": 190},
                           {"name": "ani2", "start": 200, "end": 260}],
            "tracks": [track("body", "scale", [(0, [1, 1]), (60, [1.02, 1.04]), (120, [1, 1])]),
                       track("head", "rotation", [(130, 0), (145, -10), (160, 8), (175, -5), (190, 0)]),
                       track(arm, "rotation",
                             [(200, ARM_REST[arm]), (215, 150 if i == 2 else -150), (230, 120 if i == 2 else -120),
                              (245, 150 if i == 2 else -150), (260, ARM_REST[arm])])]}})

    def fade(node, show):
        return track(node, "opacity", [(0, 0), (20, 255), (30, 255), (45, 0)] if show else [])
    write_json("scenes/rateusland.csb", {
        "root": {"name": "rateusland", "children": [
            sprite("panel", "rateus/panel.png", [480, 330], opacity=0),
            sprite("yes", "rateus/yes.png", [390, 320], opacity=0, z=1),
            sprite("no", "rateus/no.png", [570, 320], opacity=0, z=1),
        ]},
        "timeline": {"duration": 45, "animations": [{"name": "rateusShow", "start": 0, "end": 20},
                                                    {"name": "rateusout", "start": 30, "end": 45}],
                     "tracks": [fade("panel", True), fade("yes", True), fade("no", True),
                                track("panel", "scale", [(0, 0.6), (20, 1), (30, 1), (45, 0.6)])]},
    })
    write_json("scenes/mainAd.csb", {
        "root": {"name": "mainAd", "children": [
            sprite("ad", "mainAd/ad.png", [480, 330], children=[sprite("cross", "mainAd/cross.png", [390, 250])]),
            sprite("newImg", "mainAd/newImg.png", [820, 330], children=[
                sprite("newAppImages", "mainAd/newImg.png", [50, 50], scale=0.8)]),
            sprite("privacyBtn", "mainAd/privacyBtn.png", [70, 480]),
            # The house-ad panel is never opened: nothing downloads an ad for it.
            {"name": "modal", "position": [480, 320], "size": [400, 260], "anchor": [0.5, 0.5], "visible": False,
             "children": [sprite("cross", "mainAd/cross.png", [390, 250]),
                          sprite("link", "mainAd/link.png", [200, 60]),
                          sprite("btnOk", "privecypolicy/okbtn.png", [200, 130])]},
        ]},
        "timeline": {"duration": 20, "animations": [{"name": "policyOutGoing", "start": 0, "end": 20}],
                     "tracks": [track("privacyBtn", "scale", [(0, 1), (20, 0)])]},
    })


if __name__ == "__main__":
    background()
    title()
    save_character("characters/friend", friend())
    clock()
    buttons()
    panels()
    scenes()
