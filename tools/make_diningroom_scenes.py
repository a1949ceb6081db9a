# SPDX-License-Identifier: MIT
"""Writes the dining room's scene files: the room with its main timeline, the tool-panel timeline,
the two girls' timelines, the curtains' sway and the room's particle files (the towel's drips,
the spray bottle's mist, the red paint's stars).

Run from the repository root: python3 tools/make_diningroom_scenes.py
Positions are design points (960 x 640, y up); timelines run at 60 frames a second. Every track
keeps its keys inside the animation ranges in which it acts, because a track acts whenever the
frame lies between its first and last key. No track touches the opacity of the dirt, the
cloth's paint or the mirror's smudges (the room changes those a step a move), and none acts on
a held thing at its pause frame.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scenes import (Timeline, basket_group, character_node, come, curtains_timeline, emitter, go,  # noqa: E402
                    into_basket, invitation, panel_timeline, particle, sprite, walk, wave_and_cheer_timeline,
                    write)
from art import write_json  # noqa: E402
import make_diningroom_content as art4  # noqa: E402

# ---- Where things stand. The corner buttons stand in a column at x 40 (y 40 to 250); the tool
# panel comes in on the right edge; the banner ad may cover the bottom 60 points.

BASKET_IN, BASKET_OUT = (339, 140), (-170, 140)
TUB_IN, TUB_OUT = (381, 110), (-170, 110)
TUB_BACK = 31                                   # the tub's back rim stands this much higher
BACK_IN, BACK_OUT = (TUB_IN[0], TUB_IN[1] + TUB_BACK), (TUB_OUT[0], TUB_OUT[1] + TUB_BACK)
BOWL_IN, BOWL_OUT = art4.BOWL_IN, (art4.BOWL_IN[0], -110)
TOWEL_REST = (428, 107)
SHOWER_REST, SHOWER_OUT = (157, 94), (157, -294)
PANEL_IN, PANEL_OUT = (905, 330), (1030, 330)
GIRL1_AT, GIRL2_AT = (150, 105), (252, 98)      # under the mirror
GIRL1_ASIDE, GIRL2_ASIDE = (330, 100), (432, 95)  # clear of the spray bottle's way up
WATER_AT, DUST_AT = (400, 190), (455, 140)
TABLE_HIT = (600, 258)
SHADE = 110                                     # how dark the room grows behind a close-up

ITEMS = {  # toys on the floor, above the bottom 80 points, clear of the containers and the dirt
    "item1": (560, 112),
    "item2": (690, 118),
    "item3": (800, 122),
    "item4": (612, 142),
}
IN_BASKET = [(40, 84), (96, 86), (66, 90), (104, 78)]
PLATES = {"plate%d" % (k + 1): (x, art4.PLATE_Y) for k, x in enumerate(art4.PLATE_XS)}
IN_TUB = [(44, 80), (106, 80), (64, 86), (88, 84)]
PANEL_TOOLS = {
    "wiper": ("level1/wiper.png", (878, 351)),
    "brushDust": ("level1/brushDust.png", (915, 294)),
    "sponge": ("level1/sponge.png", (900, 203)),
    "brushSpider": ("level2/brushSpider.png", (890, 120)),
}
ICONS = ["level1/icon_basket.png", "level4/icon_bowl.png", "level1/icon_brushDust.png",
         "level2/icon_sponge.png", "level2/icon_brushSpider.png"]

# The vase close-up: the vase's opening lies on the flowers' hint (494, 255).
FLOWER_HINT = (494, 255)
FLOWERS = {"flower1": (300, 212), "flower2": (312, 140), "flower3": (668, 170)}
# The puzzle close-up: the missing piece's place lies on the hint (454, 185).
CELL_HINT, CELL_HOME = (454, 185), (415, 57)

# Main-timeline frames of the later tasks.
BOWL_COME, TOWEL_ANI, BOWL_GO = 1005, 1060, 1105
GIRL_MOVE, SHOWER_COME, SHOWER_ANI, GIRL_BACK = 1160, 1225, 1258, 1305
VASE_IN, FLOWER_FIRST, VASE_OUT = 1370, 1410, 1710
PUZZLE_IN, CELL_ANI, CELL_MOVE, CELL_DONE = 1755, 1810, 1855, 1890


def node(name, position, size, z=0):
    return {"name": name, "position": list(position), "anchor": [0.5, 0.5], "size": list(size), "z": z}


def card_local(card_at, card_size, point):
    """A scene point as a child position of a close-up card standing at card_at, scale 1."""
    return [point[0] - (card_at[0] - card_size[0] / 2), point[1] - (card_at[1] - card_size[1] / 2)]


# ---- level4.csb

def vase_close_up():
    at, size = art4.VASE_CARD_AT, art4.VASE_CARD
    vw, vh = art4.ZOOM_VASE
    # The vase picture's opening is 16 rows under its top.
    vase_centre = (FLOWER_HINT[0], FLOWER_HINT[1] - (vh / 2 - 16))
    opening = card_local(at, size, FLOWER_HINT)
    copies = []
    for k, (dx, tilt) in enumerate(((-22, -16), (0, 0), (22, 16)), 1):
        # Turned upright, head up; the stem's end hides behind the vase.
        copies.append(sprite("flowerIn%d" % k, "level4/flower%d.png" % k, (opening[0] + dx, opening[1] + 44),
                             z=1, rotation=-90 + tilt, visible=False))
    return sprite("vaseZoom", "level4/vaseCard.png", at, z=10, scale=0.12, visible=False, children=copies + [
        sprite("zoomVase", "level4/zoomVase.png", card_local(at, size, vase_centre), z=2),
    ])


def puzzle_close_up():
    at, size = art4.PUZZLE_CARD_AT, art4.PUZZLE_CARD
    n = art4.CELL * 3
    centre = (art4.PUZZLE_AT[0] + n / 2, art4.PUZZLE_AT[1] + n / 2)
    col, row = art4.MISSING
    slot = (art4.PUZZLE_AT[0] + (col + 0.5) * art4.CELL, art4.PUZZLE_AT[1] + n - (row + 0.5) * art4.CELL)
    assert slot == CELL_HINT, slot
    twinkles = [(-120, 90), (118, 60), (-100, -110), (124, -96)]
    return sprite("puzzleZoom", "level4/puzzleCard.png", at, z=10, scale=0.12, visible=False, children=[
        sprite("puzzleFrame", "level4/puzzleFrame.png", card_local(at, size, centre)),
        sprite("puzzlePic", "level4/puzzle.png", card_local(at, size, centre), z=1),
        sprite("cellIn", "level4/cell.png", card_local(at, size, slot), z=2, visible=False),
    ] + [sprite("twinkle%d" % k, "level4/twinkle.png", card_local(at, size, (centre[0] + dx, centre[1] + dy)),
                z=4, scale=0) for k, (dx, dy) in enumerate(twinkles, 1)])


def room():
    mw, mh = art4.MIRROR
    cw, ch = art4.CLOCK
    tw, th = art4.TABLE
    bw, bh = art4.BOWL
    sw, sh = art4.SHOWER
    children = [
        sprite("bg", "level4/bg.png", (0, 0), z=-10, anchor=[0, 0]),
        {"name": "curtains", "position": list(art4.CURTAINS_AT), "z": 1, "children": [
            sprite("curtainL", "level4/curtainL.png", (-100, 0), anchor=[0.5, 1]),
            sprite("curtainR", "level4/curtainR.png", (100, 0), anchor=[0.5, 1])]},
        # The hands turn about their pivot, 10 % from their foot, on the clock's middle.
        sprite("clock", "level4/clock.png", art4.CLOCK_AT, z=1, children=[
            sprite("needle1", "level4/needle1.png", (cw / 2, ch / 2), anchor=[0.5, 0.1], rotation=120),
            sprite("needle2", "level4/needle2.png", (cw / 2, ch / 2), z=1, anchor=[0.5, 0.1]),
            sprite("clockPin", "level4/clockPin.png", (cw / 2, ch / 2), z=2)]),
        sprite("frame", "level4/frame.png", art4.FRAME_AT, z=1),
        sprite("mirror", "level4/mirror.png", art4.MIRROR_AT, z=1, children=[
            sprite("dustMirror", "level4/dustMirror.png", (mw / 2, mh / 2), opacity=255)]),
        sprite("spider", "level4/spider.png", art4.SPIDER_AT, z=2),
        sprite("table", "level4/table.png", art4.TABLE_AT, z=1, children=[
            sprite("dustTable", "level4/dustTable.png", (tw / 2, th / 2), z=1, opacity=255),
            sprite("color", "level4/color.png", (tw / 2, th / 2), opacity=0)]),
        sprite("tableVase", "level4/tableVase.png", art4.VASE_AT, z=2),
        node("dummyTable", TABLE_HIT, (330, 62), z=3),
        sprite("water", "level1/water.png", WATER_AT, z=2),
        sprite("dust", "level1/dust.png", DUST_AT, z=2),
        character_node("girl1", "characters/girl", GIRL1_AT),
        character_node("girl2", "characters/friend", GIRL2_AT),
        sprite("basket", "level1/basket.png", BASKET_OUT, z=4, children=[
            sprite("inBasket%d" % k, "level4/item%d.png" % k, p, z=-1, scale=0.6, visible=False)
            for k, p in enumerate(IN_BASKET, 1)]),
        # The tub's back rim, the plates dropped in, then its front.
        sprite("basketPart", "level4/tubBack.png", BACK_OUT, z=4),
        sprite("basket_0", "level4/tub.png", TUB_OUT, z=5, children=[
            sprite("inTub%d" % k, "level4/plate%d.png" % k, p, z=-1, scale=0.7, rotation=-8 + 5 * k,
                   visible=False) for k, p in enumerate(IN_TUB, 1)]),
    ]
    for name, position in ITEMS.items():
        children.append(sprite(name, "level4/%s.png" % name, position, z=5))
    for name, position in PLATES.items():
        children.append(sprite(name, "level4/%s.png" % name, position, z=3))
    children += [
        sprite("bowl", "level4/bowl.png", BOWL_OUT, z=5, children=[
            sprite("towel1", "level4/towel1.png", (TOWEL_REST[0] - BOWL_IN[0] + bw / 2,
                                                   TOWEL_REST[1] - BOWL_IN[1] + bh / 2))]),
        sprite("towel", "level4/towel.png", TOWEL_REST, z=8, visible=False, children=[
            particle("towelDrops", "particles/diningTowelDrops.plist", (art4.TOWEL[0] / 2, 4), z=1)]),
        particle("bubblesWater", "particles/waterBubbles.plist", WATER_AT),
        particle("dustParticle", "particles/dustPuffs.plist", DUST_AT),
        particle("bubblesTable", "particles/soapBubbles.plist", TABLE_HIT),
        particle("paintStar", "particles/diningPaintStars.plist", TABLE_HIT),
        particle("paintStar2", "particles/paintStars.plist", TABLE_HIT),
        particle("dustSpider", "particles/dustPuffs.plist", (445, 475)),
        particle("bubblesMirror", "particles/soapBubbles.plist", art4.MIRROR_AT),
        sprite("brush1", "level4/brush1.png", (360, -285), z=6),
        sprite("btns", "level1/panel.png", PANEL_OUT, z=7, children=[
            sprite("btn%d" % k, "level1/btn.png", (50, 450 - (k - 1) * 100), children=[
                sprite("item", icon, (42, 42))])
            for k, icon in enumerate(ICONS, 1)]),
    ]
    for name, (picture, rest) in PANEL_TOOLS.items():
        children.append(sprite(name, picture, rest, z=8, visible=False))
    children += [
        sprite("shower", "level4/shower.png", SHOWER_OUT, z=8, children=[
            particle("showerDrops", "particles/diningSpray.plist",
                     (art4.NOZZLE[0], sh - art4.NOZZLE[1]), z=1)]),
        sprite("zoomShade", "misc/black.png", (0, 0), z=9, anchor=[0, 0], scale=[9.6, 6.4], opacity=0),
        vase_close_up(),
        puzzle_close_up(),
        # The drop areas of the close-ups, on the root where the code finds them: the vase's
        # opening and the missing piece's place.
        node("dummyFlower", FLOWER_HINT, (80, 36), z=10),
        node("dummyCell", CELL_HINT, (24, 24), z=10),
    ]
    for name, position in FLOWERS.items():
        children.append(sprite(name, "level4/%s.png" % name, position, z=11, visible=False))
    children += [
        # Its foot on its home, so the whole piece shows above the banner ad.
        sprite("cell", "level4/cell.png", CELL_HOME, z=11, anchor=[0.5, 0], visible=False),
        sprite("bar", "level1/barFrame.png", (480, 605), z=12, children=[
            sprite("bar1", "level1/barFill.png", (6, 17), anchor=[0, 0.5], scale=[0, 1])]),
    ]
    return {"name": "level4", "size": [960, 640], "children": children}


# ---- Moves

def flower_group(t, first, inside):
    """basket_group's invitations and drops for the vase's three flowers (it makes four)."""
    for k in range(1, 4):
        a = first + (k - 1) * 100
        # Ends a frame before the drop: a looping invitation must not reach the drop's keys.
        t.animation("flowerAni%d" % k, a, a + 39)
        invitation(t, "flower%d" % k, a)
        t.animation("flowerMove%d" % k, a + 40, a + 90)
        into_basket(t, "flower%d" % k, "flowerIn%d" % k, a + 40, inside)


def close_up(t, card, came_from, card_at, start, out, end):
    """A close-up grows out of the thing it shows, stays until `out` and shrinks back into it."""
    t.track(card, "visible", (start, True), (end - 1, True), (end, False))
    t.track(card, "position", (start, came_from), (start + 26, card_at), (out, card_at),
            (out + 34, came_from), (end, came_from))
    t.track(card, "scale", (start, 0.12), (start + 22, 1.06), (start + 30, 0.98), (start + 35, 1), (out, 1),
            (out + 10, 1.05), (out + 34, 0.12), (end, 0.12))
    t.track("zoomShade", "opacity", (start, 0), (start + 26, SHADE), (out, SHADE), (out + 34, 0), (end, 0))


def pop_in(t, name, start, scale=1):
    t.track(name, "visible", (start, True), (start + 10, True))
    t.track(name, "scale", (start, 0), (start + 7, round(scale * 1.15, 3)), (start + 10, scale))


def main_timeline():
    t = Timeline()
    # Task 1: the toys into the basket (pauses 70, 170, 270, 370).
    s = t.animation("basketCome", 0, 60)
    come(t, ["basket"], s, s + 60, 450, BASKET_OUT, BASKET_IN)
    basket_group(t, "item", "inBasket", 60, BASKET_IN)
    s = t.animation("basketGo", 455, 500)
    go(t, ["basket"], s, s + 45, BASKET_IN, BASKET_OUT)
    # Task 2: the plates into the tub (pauses 570, 670, 770, 870).
    # The tub's back rim moves with it, TUB_BACK higher.
    s = t.animation("basketCome2", 505, 555)
    come(t, ["basket_0"], s, s + 50, 955, TUB_OUT, TUB_IN)
    come(t, ["basketPart"], s, s + 50, 955, BACK_OUT, BACK_IN)
    basket_group(t, "plate", "inTub", 560, TUB_IN)
    s = t.animation("basketGo2", 955, 1000)
    go(t, ["basket_0"], s, s + 45, TUB_IN, TUB_OUT)
    go(t, ["basketPart"], s, s + 45, BACK_IN, BACK_OUT)

    # Task 3: the bowl rises from below with the towel on it; the towel's invitation rests
    # through the pause frame 1070 and the bowl stays until it goes.
    s = t.animation("bowlCome", BOWL_COME, BOWL_COME + 45)
    t.track("bowl", "position", (s, BOWL_OUT), (s + 34, (BOWL_IN[0], BOWL_IN[1] + 10)), (s + 45, BOWL_IN),
            (BOWL_GO, BOWL_IN))
    s = t.animation("towelAni", TOWEL_ANI, TOWEL_ANI + 40)
    invitation(t, "towel1", s)
    s = t.animation("bowlGo", BOWL_GO, BOWL_GO + 45)
    t.track("bowl", "position", (s + 1, BOWL_IN), (s + 12, (BOWL_IN[0], BOWL_IN[1] + 12)), (s + 45, BOWL_OUT))

    # Task 8: the girls step away from under the mirror; the spray bottle rises; its invitation
    # rests through the pause frame 1270.
    s = t.animation("girlMove", GIRL_MOVE, GIRL_MOVE + 60)
    walk(t, "girl2", s, s + 54, GIRL2_AT, GIRL2_ASIDE)
    walk(t, "girl1", s + 6, s + 60, GIRL1_AT, GIRL1_ASIDE)
    s = t.animation("showerCome", SHOWER_COME, SHOWER_COME + 30)
    t.track("shower", "position", (s, SHOWER_OUT), (s + 22, (SHOWER_REST[0], SHOWER_REST[1] + 10)),
            (s + 30, SHOWER_REST))
    s = t.animation("showerAni", SHOWER_ANI, SHOWER_ANI + 40)
    invitation(t, "shower", s)
    s = t.animation("girlMoveBack", GIRL_BACK, GIRL_BACK + 60)
    walk(t, "girl1", s, s + 54, GIRL1_ASIDE, GIRL1_AT)
    walk(t, "girl2", s + 6, s + 60, GIRL2_ASIDE, GIRL2_AT)

    # Task 9: the vase seen close grows out of the table's vase; the flowers appear beside it
    # and go into it one by one (pauses 1420, 1520, 1620); then it shrinks back into the table's
    # vase, which now holds them.
    t.animation("vaseZoomInCome", VASE_IN, VASE_IN + 35)
    close_up(t, "vaseZoom", art4.VASE_AT, art4.VASE_CARD_AT, VASE_IN, VASE_OUT, VASE_OUT + 40)
    for k, name in enumerate(FLOWERS):
        pop_in(t, name, VASE_IN + 18 + 3 * k)
    flower_group(t, FLOWER_FIRST, (FLOWER_HINT[0], FLOWER_HINT[1] - 20))
    s = t.animation("flowerDone", VASE_OUT, VASE_OUT + 40)
    t.track("tableVase", "picture", (s + 30, "level4/tableVase.png"), (s + 31, "level4/tableVaseFlowers.png"),
            (s + 40, "level4/tableVaseFlowers.png"))

    # Task 10: the wall picture seen close, its missing piece on the tray; the piece's
    # invitation rests through the pause frame 1820.
    t.animation("cellScreenCome", PUZZLE_IN, PUZZLE_IN + 45)
    close_up(t, "puzzleZoom", art4.FRAME_AT, art4.PUZZLE_CARD_AT, PUZZLE_IN, CELL_DONE + 50, CELL_DONE + 95)
    pop_in(t, "cell", PUZZLE_IN + 32)
    s = t.animation("celleAni", CELL_ANI, CELL_ANI + 40)
    invitation(t, "cell", s)
    # The piece lands in its place: the dragged one goes, the one in the picture shows.
    s = t.animation("cellMove", CELL_MOVE, CELL_MOVE + 30)
    t.track("cell", "visible", (s, False), (s + 30, False))
    t.track("cellIn", "visible", (s, True), (s + 30, True))
    t.track("cellIn", "scale", (s, 1.3), (s + 8, 0.92), (s + 14, 1.05), (s + 20, 1), (s + 30, 1))
    # The picture is whole: it swells, stars twinkle round it, and it goes back on the wall.
    s = t.animation("cellDone", CELL_DONE, CELL_DONE + 95)
    t.track("puzzlePic", "picture", (s, "level4/puzzleDone.png"), (s + 95, "level4/puzzleDone.png"))
    t.track("cellIn", "visible", (s, False), (s + 95, False))
    t.track("puzzlePic", "scale", (s, 1), (s + 10, 1.08), (s + 20, 1), (s + 30, 1.05), (s + 40, 1))
    for k in range(1, 5):
        f = s + 4 + 8 * (k - 1)
        t.track("twinkle%d" % k, "scale", (f, 0), (f + 8, 1.2), (f + 16, 0.8), (f + 24, 1.1), (f + 34, 0))
        t.track("twinkle%d" % k, "rotation", (f, 0), (f + 34, 120))
    t.track("frame", "picture", (s + 70, "level4/frame.png"), (s + 71, "level4/frameDone.png"),
            (s + 95, "level4/frameDone.png"))
    return t.json()


def particles():
    """The dining room's own emitters, all continuous and stopped by the room: drips falling from
    the wet towel, the spray bottle's mist (in the bottle's space, out of its nozzle to the left
    and a little up, short, so it stays on the mirror's glass) and the red paint's stars."""
    return {
        "diningTowelDrops.plist": emitter("particles/diningDrop.png", duration=-1, emissionRate=14, life=0.6,
                                          lifeVar=0.15, speed=20, speedVar=10, angle=270, angleVar=10,
                                          gravity=[0, -420], positionVar=[28, 2], startColor=[120, 190, 245, 255],
                                          endColor=[170, 220, 255, 80], startSize=12, endSize=8, maxParticles=20),
        "diningSpray.plist": emitter("particles/diningDrop.png", duration=-1, emissionRate=70, life=0.4,
                                     lifeVar=0.1, speed=120, speedVar=30, angle=150, angleVar=16,
                                     gravity=[0, 0], positionVar=[2, 2], startColor=[110, 185, 250, 255],
                                     endColor=[190, 230, 255, 0], startSize=10, endSize=24, maxParticles=40),
        "diningPaintStars.plist": emitter("particles/burstStar.png", duration=-1, emissionRate=24, life=0.7,
                                          lifeVar=0.2, speed=70, speedVar=30, angle=90, angleVar=180,
                                          gravity=[0, -80], positionVar=[60, 20], startColor=[255, 120, 130, 255],
                                          endColor=[255, 230, 230, 0], startSize=16, endSize=4, maxParticles=30),
    }


if __name__ == "__main__":
    write("level4.csb", {"root": room(), "timeline": main_timeline()})
    write("level4_Btns.csb", {"root": {"name": "level4_Btns"}, "timeline": panel_timeline(PANEL_OUT, PANEL_IN)})
    for k in (1, 2):
        write("level4_girl%d.csb" % k, {"root": {"name": "level4_girl%d" % k},
                                        "timeline": wave_and_cheer_timeline(k == 2)})
    write("level4_curtains.csb", {"root": {"name": "level4_curtains"}, "timeline": curtains_timeline()})
    for name, settings in particles().items():
        write_json(os.path.join("particles", name), settings)
