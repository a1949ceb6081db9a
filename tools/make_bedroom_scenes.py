# SPDX-License-Identifier: MIT
"""Writes the bedroom's scene files: the room with its main timeline, the tool-panel timeline,
the two girls' timelines, the curtains' sway and the bedroom's two particle files.

Run from the repository root: python3 tools/make_bedroom_scenes.py
Positions are design points (960 x 640, y up); timelines run at 60 frames a second. Every track
keeps its keys inside the animation ranges in which it acts, because a track acts whenever the
frame lies between its first and last key. No track acts on the opacity of the dirt, the crack
or the painting's colour layers: the room changes those one step per finger move.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scenes import (ARM_REST, Timeline, basket_group, breathing, character_node, come, curtains_timeline,  # noqa: E402
                    emitter, go, invitation, panel_timeline, particle, sprite, talking, waving, write)
from art import write_json  # noqa: E402

# The room's corner buttons stand in a column at x 40 (y 40 to 290); the tool panel and the
# pillow panel come in on the right edge; the banner ad may cover the bottom 60 points.
BASKET_IN, BASKET_OUT = (339, 135), (-170, 135)
LAUNDRY_IN, LAUNDRY_OUT = (381, 130), (-170, 130)
BOX_IN, BOX_OUT = (349, 140), (-170, 140)
PANEL_IN, PANEL_OUT = (908, 330), (1030, 330)
GRID_IN, GRID_OUT = (885, 305), (1100, 305)
PAINTING_AT = (450, 338)      # the colour regions' hints (471, 317), (456, 338), (443, 358)
ZOOM_AT = (560, 390)          # the torn pillow seen close, above the bed's pillow (422, 242)
NEEDLE_REST, NEEDLE_OUT = (722, 398), (1020, 560)
PILLOW_AT = (422, 242)
PENCILS = {"pencil1": (329.27, 152.09), "pencil2": (419.84, 152.09), "pencil3": (510.42, 152.09)}

# The loose things, all above the bottom 80 points, none where a container stands (x 269..456),
# on the girls or over the dust under the bed.
ITEMS = {  # into the wicker basket
    "item1": ("level2/item1.png", (252, 172)),
    "item2": ("level2/item2.png", (185, 110)),
    "item3": ("level2/item3.png", (598, 110)),
    "item4": ("level2/item4.png", (692, 168)),
}
CLOTHES = {  # into the laundry basket; two lie on the bed
    "cloth1": ("level2/cloth1.png", (585, 238)),
    "cloth2": ("level2/cloth2.png", (250, 110)),
    "cloth3": ("level2/cloth3.png", (655, 240)),
    "cloth4": ("level2/cloth4.png", (120, 168)),
}
TOYS = {  # into the toy box
    "toy1": ("level2/toy1.png", (118, 110)),
    "toy2": ("level2/toy2.png", (186, 172)),
    "toy3": ("level2/toy3.png", (670, 110)),
    "toy4": ("level2/toy4.png", (602, 168)),
}
# The zoom's tear runs from TEAR_A to TEAR_B in the zoom's own points (300 x 300, y up);
# tools/make_bedroom_content.py draws it there.
TEAR_A, TEAR_B = (80, 140), (220, 170)
STITCHES = 6


def stitch_at(k):
    """Where stitch k (1..6) lies, in the zoom's points."""
    t = (k - 0.5) / STITCHES
    return (round(TEAR_A[0] + (TEAR_B[0] - TEAR_A[0]) * t, 1), round(TEAR_A[1] + (TEAR_B[1] - TEAR_A[1]) * t, 1))


def in_world(local):
    return (ZOOM_AT[0] - 150 + local[0], ZOOM_AT[1] - 150 + local[1])


# ---- level2.csb

def container(name, picture, position, copies, things, z=3, back=None):
    """A container with small copies of its things, shown as each lands, behind its front."""
    children = list(back or [])
    children += [sprite(copy, things[thing][0], at, z=-1, scale=0.6, visible=False)
                 for copy, thing, at in copies]
    return sprite(name, picture, position, z=z, children=children)


def room():
    children = [
        sprite("bg", "level2/bg.png", (0, 0), z=-10, anchor=[0, 0], children=[
            sprite("crack", "level2/crack.png", (507, 273), opacity=255)]),
        {"name": "dummyCrack", "position": [507, 273], "anchor": [0.5, 0.5], "size": [80, 64], "z": 3},
        {"name": "curtains", "position": [671, 525], "z": 1, "children": [
            sprite("curtainL", "level2/curtainL.png", (-60, 0), anchor=[0.5, 1]),
            sprite("curtainR", "level2/curtainR.png", (60, 0), anchor=[0.5, 1])]},
        sprite("dustCabnet", "level1/dustCabnet.png", (505, 444), z=1, scale=0.9),
        sprite("spider", "level2/spider.png", (800, 474), z=1),
        sprite("paintng", "level2/painting.png", PAINTING_AT, z=1, scale=0, visible=False, children=[
            sprite("color%d" % k, "level2/color%d.png" % k, (72, 54), opacity=0) for k in range(1, 4)]),
        # Hit areas of the painting's three regions: the door, the walls, the roof.
        {"name": "dummyColor1", "position": [472, 315], "anchor": [0.5, 0.5], "size": [26, 36], "z": 3},
        {"name": "dummyColor2", "position": [452, 322], "anchor": [0.5, 0.5], "size": [62, 46], "z": 3},
        {"name": "dummyColor3", "position": [450, 360], "anchor": [0.5, 0.5], "size": [72, 32], "z": 3},
        sprite("pillow", "level2/pillow.png", PILLOW_AT, z=1),
        sprite("pillow1", "level2/pillows/1.png", PILLOW_AT, z=2, visible=False),
        sprite("towel", "level1/towel.png", (708, 262), z=1, scale=0.5, visible=False),
        sprite("water", "level1/water.png", (415, 95), z=2, opacity=255),
        sprite("dust", "level1/dust.png", (502, 143), z=2, opacity=255),
        character_node("girl1", "characters/girl", (150, 195), z=2),
        character_node("girl2", "characters/friend", (790, 95), z=3),
        container("basket", "level1/basket.png", BASKET_OUT, [
            ("inBasket1", "item1", (40, 84)), ("inBasket2", "item2", (100, 88)),
            ("inBasket3", "item3", (68, 92)), ("inBasket4", "item4", (106, 80))], ITEMS),
        sprite("basketPart", "level2/laundryBack.png", LAUNDRY_OUT, z=2),
        container("basket_0", "level2/laundryBasket.png", LAUNDRY_OUT, [
            ("inLaundry1", "cloth1", (44, 88)), ("inLaundry2", "cloth2", (104, 90)),
            ("inLaundry3", "cloth3", (74, 94)), ("inLaundry4", "cloth4", (112, 84))], CLOTHES),
        container("box", "level2/toyBox.png", BOX_OUT, [
            ("inBox1", "toy1", (42, 92)), ("inBox2", "toy2", (102, 96)),
            ("inBox3", "toy3", (70, 98)), ("inBox4", "toy4", (112, 88))], TOYS,
            back=[sprite("boxLid", "level2/toyBoxLid.png", (75, 108), z=-2)]),
    ]
    for group in (ITEMS, CLOTHES, TOYS):
        for name, (picture, position) in group.items():
            children.append(sprite(name, picture, position, z=4))
    for name, position in PENCILS.items():
        children.append(sprite(name, "level2/%s.png" % name, position, z=6, visible=False))
    children += [
        particle("bubblesWater", "particles/waterBubbles.plist", (415, 95)),
        particle("dustParticle", "particles/dustPuffs.plist", (502, 143)),
        particle("bubblesCabnet", "particles/soapBubbles.plist", (505, 444)),
        particle("dustSpider", "particles/dustPuffs.plist", (800, 474)),
        particle("paintStar", "particles/wallPaintStars.plist", (507, 273)),
        particle("paintStar2", "particles/pencilStars.plist", PAINTING_AT),
        sprite("brush1", "level2/brush1.png", (360, -285), z=6),
        sprite("btns", "level1/panel.png", PANEL_OUT, z=7, children=[
            sprite("btn%d" % k, "level1/btn.png", (50, 450 - (k - 1) * 100), children=[
                sprite("item", icon, (42, 42))])
            for k, icon in zip(range(1, 6), ("level1/icon_basket.png", "level1/icon_wiper.png",
                                             "level1/icon_brushDust.png", "level2/icon_sponge.png",
                                             "level2/icon_brushSpider.png"))]),
        sprite("wiper", "level1/wiper.png", (878, 351), z=8, visible=False),
        sprite("brushDust", "level1/brushDust.png", (915, 294), z=8, visible=False),
        sprite("sponge", "level1/sponge.png", (900, 203), z=8, visible=False),
        sprite("brushSpider", "level2/brushSpider.png", (890, 120), z=8, visible=False),
        sprite("pillowZoom", "level2/pillowZoom.png", ZOOM_AT, z=9, scale=0, visible=False, children=[
            sprite("tear", "level2/tear.png", (150, 155))] + [
            sprite("stitch%d" % k, "level2/stitch.png", stitch_at(k), visible=False)
            for k in range(1, STITCHES + 1)]),
        # Its tip is its anchor, so the timeline places the tip on the stitches.
        sprite("needle", "level2/needle.png", NEEDLE_OUT, z=10, anchor=[0.05, 0.1], visible=False),
        sprite("bar", "level1/barFrame.png", (480, 605), z=9, children=[
            sprite("bar1", "level1/barFill.png", (6, 17), anchor=[0, 0.5], scale=[0, 1])]),
        sprite("grid_Pillow", "level2/gridPanel.png", GRID_OUT, z=10, children=[
            sprite("pillow%d" % k, "level2/pillows/%d.png" % k, (65, 410 - (k - 1) * 74), scale=0.86)
            for k in range(1, 7)]),
        # Top right, above the pillow panel; hidden until a pillow lies on the bed.
        sprite("doneBtn", "level1/done.png", (885, 585), z=10, visible=False),
        sprite("selecItem", "level2/pillows/1.png", (880, 300), z=11, visible=False),
    ]
    return {"name": "level2", "size": [960, 640], "children": children}


def main_timeline():
    t = Timeline()
    # Items (pauses 70, 170, 270, 370) into the basket.
    s = t.animation("basketCome", 0, 60)
    come(t, ["basket"], s, s + 60, 450, BASKET_OUT, BASKET_IN)
    basket_group(t, "item", "inBasket", 60, BASKET_IN)
    s = t.animation("basketGo", 455, 500)
    go(t, ["basket"], s, s + 45, BASKET_IN, BASKET_OUT)
    # Clothes (pauses 570, 670, 770, 870) into the laundry basket.
    s = t.animation("basketCome2", 505, 555)
    come(t, ["basket_0", "basketPart"], s, s + 50, 950, LAUNDRY_OUT, LAUNDRY_IN)
    basket_group(t, "cloth", "inLaundry", 560, LAUNDRY_IN)
    s = t.animation("basketGo2", 955, 1000)
    go(t, ["basket_0", "basketPart"], s, s + 45, LAUNDRY_IN, LAUNDRY_OUT)
    # Toys (pauses 1070, 1170, 1270, 1370) into the toy box.
    s = t.animation("basketCome3", 1005, 1055)
    come(t, ["box"], s, s + 50, 1450, BOX_OUT, BOX_IN)
    basket_group(t, "toy", "inBox", 1060, BOX_IN)
    s = t.animation("basketGo3", 1455, 1500)
    go(t, ["box"], s, s + 45, BOX_IN, BOX_OUT)

    # The painting pops up on the wall and the pencils roll in; the painting holds its pose
    # through the pencils (pauses 1570, 1620, 1670), which the pencils' own tracks leave alone.
    s = t.animation("paintingCome", 1505, 1555)
    t.track("paintng", "visible", (s, True), (1745, True))
    t.track("paintng", "scale", (s, 0), (s + 22, 1.12), (s + 32, 0.96), (s + 40, 1), (1705, 1),
            (1715, 1.12), (1725, 0.95), (1735, 1.05), (1745, 1))
    t.track("paintng", "rotation", (s, -12), (s + 30, 3), (s + 40, 0), (s + 50, 0))
    for k, (name, (x, y)) in enumerate(PENCILS.items()):
        d = s + 8 * k
        t.track(name, "visible", (s, True), (s + 50, True))
        t.track(name, "position", (s, (x, -80)), (d + 24, (x, y + 14)), (d + 32, (x, y)), (s + 50, (x, y)))
    for k, name in enumerate(PENCILS):
        a = 1560 + k * 50  # pencilAni k holds the pause frame a + 10
        t.animation("pencilAni%d" % (k + 1), a, a + 40)
        invitation(t, name, a)
    # The finished painting swells once (the painting's tracks above), stars twinkle on it and
    # the pencils roll away.
    s = t.animation("paintingDone", 1705, 1745)
    for k, (name, (x, y)) in enumerate(PENCILS.items()):
        t.track(name, "position", (s, (x, y)), (s + 10 + 6 * k, (x, y + 12)), (s + 40, (x, -90)))
        t.track(name, "visible", (s, True), (s + 39, True), (s + 40, False))

    # The torn pillow seen close, the needle beside it.
    s = t.animation("pillowZoomInCome", 1750, 1790)
    t.track("pillowZoom", "visible", (s, True), (s + 40, True))
    t.track("pillowZoom", "scale", (s, 0), (s + 24, 1.08), (s + 34, 0.98), (s + 40, 1))
    t.track("needle", "visible", (s, True), (s + 40, True))
    t.track("needle", "position", (s + 10, NEEDLE_OUT), (s + 34, (NEEDLE_REST[0] - 8, NEEDLE_REST[1])),
            (s + 40, NEEDLE_REST))
    t.track("needle", "rotation", (s + 10, 0), (s + 40, 0))
    s = t.animation("needleAni", 1795, 1835)
    t.track("needle", "rotation", (s, 0), (s + 8, -10), (s + 16, 8), (s + 24, -6), (s + 32, 0), (s + 40, 0))
    t.track("needle", "scale", (s, 1), (s + 12, 1.15), (s + 24, 1), (s + 40, 1))
    # Sewing, 4 s: the needle dips into the cloth at each stitch and comes up beyond it, each
    # stitch shows as the needle leaves it; then the tear is gone, the zoom closes and the bed's
    # pillow shows its stitches.
    s = t.animation("needleMove", 1840, 2080)
    keys = [(s, NEEDLE_REST)]
    for k in range(1, STITCHES + 1):
        f = s + 20 + (k - 1) * 28
        x, y = in_world(stitch_at(k))
        keys += [(f, (x + 10, y + 26)), (f + 10, (x, y)), (f + 18, (x + 12, y + 30))]
        t.track("stitch%d" % k, "visible", (f + 12, True), (s + 240, True))
    keys += [(s + 200, NEEDLE_REST), (s + 212, (NEEDLE_REST[0] - 10, NEEDLE_REST[1] + 10)),
             (s + 236, NEEDLE_OUT), (s + 240, NEEDLE_OUT)]
    t.track("needle", "position", *keys)
    t.track("needle", "rotation", (s, 0), (s + 240, 0))
    t.track("needle", "scale", (s, 1), (s + 240, 1))
    t.track("needle", "visible", (s, True), (s + 236, True), (s + 237, False), (s + 240, False))
    t.track("tear", "visible", (s + 176, True), (s + 186, False), (s + 240, False))
    t.track("pillowZoom", "scale", (s + 190, 1), (s + 200, 1.08), (s + 228, 0), (s + 240, 0))
    t.track("pillowZoom", "visible", (s + 190, True), (s + 228, True), (s + 229, False), (s + 240, False))
    t.track("pillow", "picture", (s + 214, "level2/pillowSewn.png"), (s + 240, "level2/pillowSewn.png"))

    # The six new pillows come in on the right and go at the end.
    s = t.animation("gridPiloowCome", 2085, 2135)
    come(t, ["grid_Pillow"], s, s + 50, s + 50, GRID_OUT, GRID_IN)
    s = t.animation("gridPillowGo", 2140, 2190)
    go(t, ["grid_Pillow"], s, s + 50, GRID_IN, GRID_OUT)
    return t.json()


def girl_timeline(wave):
    """Breathing moves the body and the head's height; the gestures the mouth, the head's tilt
    and the arms, so the two timelines on one girl never move the same thing at once.
    "ani1" waves the `wave` arm while talking; "ani2" opens both arms and nods."""
    other = "armL" if wave == "armR" else "armR"
    up = -1 if wave == "armR" else 1  # an arm raised outwards turns away from the body
    t = Timeline()
    breathing(t)
    waving(t, wave)
    s = t.animation("ani2", 220, 300)
    t.track("mouth", "scale", *talking(s, 80, 10))
    t.track("head", "rotation", (s, 0), (s + 15, 8 * up), (s + 30, 0), (s + 45, 8 * up), (s + 60, 0), (s + 80, 0))
    for arm in (wave, other):
        side = up if arm == wave else -up
        t.track(arm, "rotation", (s, ARM_REST[arm]), (s + 20, 70 * side), (s + 55, 60 * side),
                (s + 75, ARM_REST[arm]), (s + 80, ARM_REST[arm]))
    return t.json()


def particles():
    """The bedroom's own emitters; the others are the kitchen's."""
    return {
        "wallPaintStars.plist": emitter("particles/burstStar.png", duration=-1, emissionRate=24, life=0.7,
                                        lifeVar=0.2, speed=70, speedVar=30, angle=90, angleVar=180,
                                        gravity=[0, -80], positionVar=[24, 24], startColor=[200, 218, 255, 255],
                                        endColor=[255, 255, 255, 0], startSize=16, endSize=4, maxParticles=30),
        "pencilStars.plist": emitter("particles/sparkle.png", duration=-1, emissionRate=30, life=0.7,
                                     lifeVar=0.2, speed=60, speedVar=30, angle=90, angleVar=180,
                                     gravity=[0, -60], positionVar=[40, 30], startColor=[255, 236, 120, 255],
                                     endColor=[255, 140, 200, 0], startSize=16, endSize=4, maxParticles=40),
    }


if __name__ == "__main__":
    write("level2.csb", {"root": room(), "timeline": main_timeline()})
    write("level2_Btns.csb", {"root": {"name": "level2_Btns"}, "timeline": panel_timeline(PANEL_OUT, PANEL_IN)})
    write("level2_girl1.csb", {"root": {"name": "level2_girl1"}, "timeline": girl_timeline("armR")})
    write("level2_girl2.csb", {"root": {"name": "level2_girl2"}, "timeline": girl_timeline("armL")})
    write("level2_curtains.csb", {"root": {"name": "level2_curtains"}, "timeline": curtains_timeline()})
    for name, settings in particles().items():
        write_json(os.path.join("particles", name), settings)
