# SPDX-License-Identifier: MIT
"""Writes the bathroom's scene files: the room with its main timeline, the tool-panel timeline, the
two girls' timelines, and the particle files of the spray, the running water, the foam and the
paint.

Run from the repository root: python3 tools/make_bathroom_scenes.py
Positions are design points (960 x 640, y up); timelines run at 60 frames a second. Every track
keeps its keys inside the animation ranges in which it acts, because a track acts whenever the
frame lies between its first and last key. No track touches a dirt or foam layer's opacity (the
room changes those a step a move), and none acts on a held tool or item at its pause frame.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scenes import (Timeline, basket_group, character_node, come, emitter, go, panel_timeline,  # noqa: E402
                    particle, sprite, walk, wave_and_cheer_timeline, write)
from art import write_json  # noqa: E402
import make_bathroom_content as room_art  # noqa: E402

# ---- Where things stand

BASKET_IN, BASKET_OUT = (341, 170), (-170, 170)
PANEL_IN, PANEL_OUT = (905, 310), (1030, 310)
GRID_IN, GRID_OUT = (480, 578), (480, 720)
GIRL1_AT, GIRL2_AT = (124, 92), (232, 92)            # at the sink, and beside her
GIRL1_ASIDE, GIRL2_ASIDE = (262, 92), (368, 92)      # clear of the mirror
GIRL1_WATCH, GIRL2_WATCH = (690, 92), (800, 92)      # by the tub, clear of the toilet and the close-ups

ITEMS = {  # on the floor, above the bottom 80 points where the banner lies
    "item1": (42, 118),
    "item2": (636, 118),
    "item3": (716, 126),
    "item4": (800, 110),
}
IN_BASKET = [(38, 86), (98, 88), (68, 92), (100, 80)]

# The panel's tools rest where the room's code puts them back.
PANEL_TOOLS = {
    "wiper": ("level1/wiper.png", (878, 351)),
    "brushDust": ("level1/brushDust.png", (915, 294)),
    "sponge": ("level1/sponge.png", (900, 203)),
    "brushSpider": ("level3/brushSpider.png", (890, 120)),
}
ICONS = ["level3/icon_basket.png", "level1/icon_wiper.png", "level1/icon_brushDust.png",
         "level3/icon_sponge.png", "level3/icon_brushSpider.png"]

# The close-ups' tools: picture, resting scale, rest at the sink, rest at the toilet.
ZOOM_TOOLS = {
    "cleaner": ("level3/cleaner.png", room_art.ZOOM_SCALES["cleaner"], (45.37, 126.41), (272.75, 126.41)),
    "sponge2": ("level3/sponge2.png", room_art.ZOOM_SCALES["sponge2"], (118.17, 123.16), (345.55, 123.16)),
    "brush": ("level3/brush.png", room_art.ZOOM_SCALES["brush"], (216.47, 123.16), (443.85, 123.16)),
}
BELOW = -150                                          # the tools' height out of view
SINK_HINT, TOILET_HINT = (198, 327), (430, 299)
SINK_FROM = (124, 262)                                # the close-ups grow out of the fixtures
TOILET_FROM = room_art.TOILET_AT
SHADE = 110                                           # how dark the room grows behind a close-up

DECOR = {  # target: pointer position (the drop flies there) and drop-zone size
    "wall": ((330, 300), (660, 180)),
    "floor": (room_art.MAT_AT, room_art.MAT),
    "mirror": (room_art.MIRROR_AT, room_art.MIRROR),
}
ZONE_AT = {"wall": (400, 270)}                        # the wall's zone keeps clear of the grid

# Main-timeline frames.
SINK_IN, SINK_TOOLS = 590, (660, 710, 760)            # each tool's invitation; its pause frame is +10
SINK_OUT = 800
TOILET_IN, TOILET_TOOLS = 846, (910, 960, 1010)
TOILET_OUT = 1050
CLOSE_UP_LENGTH, CLOSE_UP_OUT_LENGTH = 60, 45


def node(name, position, size, z=0):
    return {"name": name, "position": list(position), "anchor": [0.5, 0.5], "size": list(size), "z": z}


def local(canvas_point, canvas_height):
    """A picture's canvas point (y down) as its node's child position (y up)."""
    return [canvas_point[0], canvas_height - canvas_point[1]]


def card_child(card_at, scene_point, child_size, canvas_point):
    """Where a child of a close-up card stands so that canvas_point of its picture lies on
    scene_point."""
    cw, ch = room_art.CARD
    w, h = child_size
    centre = (scene_point[0] + w / 2 - canvas_point[0], scene_point[1] - h / 2 + canvas_point[1])
    return [round(centre[0] - (card_at[0] - cw / 2), 2), round(centre[1] - (card_at[1] - ch / 2), 2)]


# ---- level3.csb

def close_ups():
    sh = room_art.SINK_ZOOM[1]
    sink = sprite("sink", "level3/sinkZoom.png",
                  card_child(room_art.SINK_CARD_AT, SINK_HINT, room_art.SINK_ZOOM, room_art.SINK_BOWL), children=[
                      sprite("dustSink1", "level3/dustSink1.png", local((130, 140), sh), z=1, opacity=255),
                      sprite("dustSink2", "level3/dustSink2.png", local((238, 170), sh), z=1, opacity=255),
                      sprite("foam1", "level3/foam.png", local((132, 138), sh), z=2, opacity=0),
                      sprite("foam2", "level3/foam.png", local((236, 168), sh), z=2, opacity=0),
                      {"name": "null", "position": local(room_art.SINK_SPOUT, sh), "z": 3, "children": [
                          particle("waterFall", "particles/bathTapWater.plist", (0, 0), z=0)]},
                  ])
    th = room_art.TOILET_ZOOM[1]
    toilet = sprite("comode", "level3/comodeZoom.png",
                    card_child(room_art.TOILET_CARD_AT, TOILET_HINT, room_art.TOILET_ZOOM, room_art.TOILET_BOWL),
                    children=[
                        sprite("dustcomode1", "level3/dustcomode1.png", local((120, 222), th), z=1, opacity=255),
                        sprite("dustcomode2", "level3/dustcomode2.png", local((202, 252), th), z=1, opacity=255),
                        sprite("foam1", "level3/foam.png", local((122, 224), th), z=2, opacity=0),
                        sprite("foam2", "level3/foam.png", local((200, 250), th), z=2, opacity=0),
                        particle("waterFall", "particles/bathRinse.plist", local(room_art.TOILET_RIM, th), z=3),
                    ])
    return [
        sprite("zoomShade", "misc/black.png", (0, 0), z=7, anchor=[0, 0], scale=[9.6, 6.4], opacity=0),
        sprite("zoomIn", "level3/zoomCard.png", room_art.SINK_CARD_AT, z=7, scale=0.12, visible=False,
               children=[sink]),
        sprite("zoomIn_0", "level3/zoomCard.png", room_art.TOILET_CARD_AT, z=7, scale=0.12, visible=False,
               children=[toilet]),
        node("dummySink", SINK_HINT, (280, 150), z=7),
        node("dummyComode", TOILET_HINT, (260, 160), z=7),
    ]


def room():
    tw, th = room_art.TOILET
    toilet_corner = (room_art.TOILET_AT[0] - tw / 2, room_art.TOILET_AT[1] - th / 2)
    mw, mh = room_art.MIRROR
    children = [
        sprite("bg", "level3/bg.png", (0, 0), z=-10, anchor=[0, 0]),
        sprite("wall", "level3/wall.png", room_art.WALL_AT, z=-6, anchor=[0, 0]),
        sprite("floor", "level3/mat.png", room_art.MAT_AT, z=-5),
        sprite("towel", "level3/towel.png", (615, 404), z=-4),
        sprite("basket_0", "level3/smallBasket.png", (785, 435), z=-4),
        sprite("washbasin", "level3/basin.png", room_art.BASIN_AT, z=-3),
        sprite("bathtub", "level3/tub.png", room_art.TUB_AT, z=-3),
        sprite("mirror", "level3/mirror.png", room_art.MIRROR_AT, z=1, children=[
            sprite("dustMirror", "level3/dustMirror.png", (mw / 2, mh / 2), opacity=255)]),
        sprite("comode", "level3/comode.png", room_art.TOILET_AT, z=1, children=[
            sprite("crack", "level3/crack.png", (room_art.CRACK_AT[0] - toilet_corner[0],
                                                  room_art.CRACK_AT[1] - toilet_corner[1]), opacity=255)]),
        node("dummyCrack", room_art.CRACK_AT, (72, 56), z=2),
        sprite("dustTub", "level3/dustTub.png", (718, 279), z=2),
        sprite("spider", "level3/spider.png", room_art.SPIDER_AT, z=2),
        sprite("water", "level1/water.png", (450, 108), z=2),
        sprite("dust", "level1/dust.png", (544, 157), z=2),
        character_node("girl1", "characters/girl", GIRL1_AT),
        character_node("girl2", "characters/friend", GIRL2_AT),
        # The basket's back, the items, then its front: a dropped item sinks in between.
        sprite("basketPart", "level3/basketBack.png", BASKET_OUT, z=3),
        sprite("basket", "level3/basket.png", BASKET_OUT, z=5, children=[
            sprite("inBasket%d" % k, "level3/item%d.png" % k, p, z=-1, scale=0.6, visible=False)
            for k, p in zip(range(1, 5), IN_BASKET)]),
    ]
    for name, position in ITEMS.items():
        children.append(sprite(name, "level3/%s.png" % name, position, z=4))
    children += [
        particle("bubblesWater", "particles/waterBubbles.plist", (450, 108)),
        particle("dustParticle", "particles/dustPuffs.plist", (544, 157)),
        particle("bubblesTub", "particles/soapBubbles.plist", (718, 279)),
        particle("bubblesMirror", "particles/soapBubbles.plist", room_art.MIRROR_AT),
        particle("dustSpider", "particles/dustPuffs.plist", room_art.SPIDER_AT),
        particle("paintStar", "particles/bathPaintStars.plist", room_art.CRACK_AT),
        particle("paintStar2", "particles/bathPaintStars.plist", room_art.CRACK_AT),
        sprite("brush1", "level3/brush1.png", (360, -285), z=6),
        sprite("btns", "level1/panel.png", PANEL_OUT, z=7, children=[
            sprite("btn%d" % k, "level1/btn.png", (50, 430 - (k - 1) * 90), children=[
                sprite("item", icon, (42, 42))])
            for k, icon in zip(range(1, 6), ICONS)]),
    ]
    for name, (picture, rest) in PANEL_TOOLS.items():
        children.append(sprite(name, picture, rest, z=8, visible=False))
    children += close_ups()
    cx, cy = room_art.NOZZLE
    for name, (picture, scale, sink_rest, _) in ZOOM_TOOLS.items():
        kids = [particle("drop", "particles/bathSpray.plist", local((cx, cy), room_art.CLEANER[1]), z=1)] \
            if name == "cleaner" else []
        tool = sprite(name, picture, (sink_rest[0], BELOW), z=8, scale=scale)
        if kids:
            tool["children"] = kids
        children.append(tool)
    children += [
        particle("bubblesSink", "particles/bathFoam.plist", SINK_HINT, z=9),
        particle("bubblesComode", "particles/bathFoam.plist", TOILET_HINT, z=9),
        sprite("bar", "level1/barFrame.png", (711.17, 505.8), z=9, children=[
            sprite("bar1", "level1/barFill.png", (6, 17), anchor=[0, 0.5], scale=[0, 1])]),
        {"name": "buttonGrid", "position": list(GRID_OUT), "z": 9, "children": [
            sprite("btn%d" % k, "level3/catBtn%d.png" % k, (-100 + (k - 1) * 100, 0)) for k in range(1, 4)]},
        sprite("grid", "level3/gridPanel.png", (843, 170), z=10, anchor=[0, 0], children=[
            sprite("up", "level1/up.png", (55, 318)),
            sprite("down", "level1/down.png", (55, -18)),
        ]),
        sprite("doneBtn", "level1/done.png", (895, 575), z=10),
    ]
    for k, (name, (at, _)) in enumerate(DECOR.items(), 1):
        children.append(sprite("handArrow%d" % k, "level1/arrow.png", at, z=10, anchor=[0.5, -0.3]))
    for k, (name, (at, size)) in enumerate(DECOR.items(), 1):
        children.append(node("rect%d" % k, ZONE_AT.get(name, at), size))
    children.append(sprite("selecItem", "level3/item_0/small/1.png", (880, 300), z=11, visible=False))
    return {"name": "level3", "size": [960, 640], "children": children}


def tool_invitation(t, name, start, scale):
    """The kitchen's wiggle around a tool's own resting scale, after the rest that holds the
    pause frame (start + 10); ends inside its animation, start .. start + 39."""
    t.track(name, "rotation", (start + 14, 0), (start + 20, -10), (start + 26, 10), (start + 32, -8),
            (start + 38, 0))
    t.track(name, "scale", (start + 14, scale), (start + 22, round(scale * 1.15, 4)), (start + 30, scale),
            (start + 38, scale))


def close_up(t, card, came_from, card_at, tools, start, out, shade_name="zoomShade"):
    """A close-up grows out of its fixture, stays through its three tools and shrinks back; its
    tools rise into the tray and sink away again."""
    end = out + CLOSE_UP_OUT_LENGTH
    t.track(card, "visible", (start, True), (end - 1, True), (end, False))
    t.track(card, "position", (start, came_from), (start + 30, card_at), (out, card_at),
            (out + 40, came_from), (end, came_from))
    t.track(card, "scale", (start, 0.12), (start + 26, 1.06), (start + 36, 0.98), (start + 44, 1), (out, 1),
            (out + 12, 1.05), (out + 40, 0.12), (end, 0.12))
    t.track(shade_name, "opacity", (start, 0), (start + 30, SHADE), (out, SHADE), (out + 40, 0), (end, 0))
    for k, (name, rest) in enumerate(tools):
        a = start + 16 + 4 * k
        t.track(name, "position", (a, (rest[0], BELOW)), (a + 26, (rest[0], rest[1] + 12)), (a + 34, rest))
        t.track(name, "position", (out, rest), (out + 8 + 2 * k, (rest[0], rest[1] + 12)),
                (out + 34 + 2 * k, (rest[0], BELOW)))


def main_timeline():
    t = Timeline()
    s = t.animation("basketCome", 0, 60)
    come(t, ["basket", "basketPart"], s, s + 60, 450, BASKET_OUT, BASKET_IN)
    basket_group(t, "item", "inBasket", 60, BASKET_IN)  # pauses 70, 170, 270, 370
    s = t.animation("basketGo", 460, 510)
    go(t, ["basket", "basketPart"], s, s + 50, BASKET_IN, BASKET_OUT)
    # The girls step away from the mirror.
    s = t.animation("girlMove", 520, 580)
    walk(t, "girl1", s, s + 60, GIRL1_AT, GIRL1_ASIDE)
    walk(t, "girl2", s + 6, s + 60, GIRL2_AT, GIRL2_ASIDE)

    # The sink, close up, and its three tools; then the toilet.
    sink_tools = [(name, v[2]) for name, v in ZOOM_TOOLS.items()]
    toilet_tools = [(name, v[3]) for name, v in ZOOM_TOOLS.items()]
    t.animation("sinkZoomInCome", SINK_IN, SINK_IN + CLOSE_UP_LENGTH)
    close_up(t, "zoomIn", SINK_FROM, room_art.SINK_CARD_AT, sink_tools, SINK_IN, SINK_OUT)
    for ani, a, (name, v) in zip(("cleanerAni", "spongeAni", "brushAni"), SINK_TOOLS, ZOOM_TOOLS.items()):
        t.animation(ani, a, a + 39)
        tool_invitation(t, name, a, v[1])
    t.animation("sinkDone", SINK_OUT, SINK_OUT + CLOSE_UP_OUT_LENGTH)
    t.animation("comodeZoomInCome", TOILET_IN, TOILET_IN + CLOSE_UP_LENGTH)
    close_up(t, "zoomIn_0", TOILET_FROM, room_art.TOILET_CARD_AT, toilet_tools, TOILET_IN, TOILET_OUT)
    for ani, a, (name, v) in zip(("cleanerAni2", "spongeAni2", "brushAni2"), TOILET_TOOLS, ZOOM_TOOLS.items()):
        t.animation(ani, a, a + 39)
        tool_invitation(t, name, a, v[1])
    t.animation("sinkDone2", TOILET_OUT, TOILET_OUT + CLOSE_UP_OUT_LENGTH)

    # Before the crack and the close-ups the girls go to watch from the tub, and come back for
    # the decoration.
    s = t.animation("girlMove2", 1100, 1170)
    walk(t, "girl2", s, s + 64, GIRL2_ASIDE, GIRL2_WATCH)
    walk(t, "girl1", s + 6, s + 70, GIRL1_ASIDE, GIRL1_WATCH)
    s = t.animation("girlGoBack", 1180, 1250)
    walk(t, "girl1", s, s + 64, GIRL1_WATCH, GIRL1_AT)
    walk(t, "girl2", s + 6, s + 70, GIRL2_WATCH, GIRL2_AT)
    # The category buttons drop in from the top and go back up at the end.
    s = t.animation("btnsCome", 1260, 1310)
    t.track("buttonGrid", "position", (s, GRID_OUT), (s + 40, (GRID_IN[0], GRID_IN[1] - 8)), (s + 50, GRID_IN))
    s = t.animation("btnsGo", 1320, 1370)
    t.track("buttonGrid", "position", (s, GRID_IN), (s + 10, (GRID_IN[0], GRID_IN[1] - 10)),
            (s + 50, (GRID_OUT[0], GRID_OUT[1] + 20)))
    return t.json()


def particles():
    """The bathroom's emitters, all continuous and stopped by the room: the cleaner's spray (in
    the bottle's own space, so it follows its turn), the tap's stream, the rinse water running
    into the toilet, the foam of the close-ups and the white paint's stars."""
    return {
        "bathSpray.plist": emitter("particles/bathDrop.png", duration=-1, emissionRate=70, life=0.45,
                                   lifeVar=0.1, speed=240, speedVar=60, angle=0, angleVar=12,
                                   gravity=[0, 0], positionVar=[2, 2], startColor=[110, 185, 250, 255],
                                   endColor=[190, 230, 255, 0], startSize=12, endSize=26, maxParticles=40),
        "bathTapWater.plist": emitter("particles/bathDrop.png", duration=-1, emissionRate=90, life=0.4,
                                      lifeVar=0.05, speed=90, speedVar=20, angle=270, angleVar=3,
                                      gravity=[0, -500], positionVar=[4, 1], startColor=[130, 200, 250, 255],
                                      endColor=[180, 225, 255, 120], startSize=14, endSize=10, maxParticles=50),
        "bathRinse.plist": emitter("particles/bathDrop.png", duration=-1, emissionRate=80, life=0.5,
                                   lifeVar=0.1, speed=70, speedVar=25, angle=270, angleVar=30,
                                   gravity=[0, -260], positionVar=[70, 4], startColor=[130, 200, 250, 255],
                                   endColor=[190, 230, 255, 0], startSize=14, endSize=8, maxParticles=50),
        "bathFoam.plist": emitter("particles/bubble.png", duration=-1, emissionRate=36, life=1.0,
                                  lifeVar=0.3, speed=50, speedVar=25, angle=90, angleVar=90,
                                  gravity=[0, 30], positionVar=[100, 40], startColor=[255, 255, 255, 255],
                                  endColor=[210, 240, 255, 0], startSize=22, endSize=10, maxParticles=50),
        "bathPaintStars.plist": emitter("particles/burstStar.png", duration=-1, emissionRate=24, life=0.7,
                                        lifeVar=0.2, speed=70, speedVar=30, angle=90, angleVar=180,
                                        gravity=[0, -80], positionVar=[24, 16], startColor=[255, 255, 255, 255],
                                        endColor=[255, 230, 120, 0], startSize=16, endSize=4, maxParticles=30),
    }


if __name__ == "__main__":
    write("level3.csb", {"root": room(), "timeline": main_timeline()})
    write("level3_Btns.csb", {"root": {"name": "level3_Btns"}, "timeline": panel_timeline(PANEL_OUT, PANEL_IN)})
    for k in (1, 2):
        write("level3_girl%d.csb" % k, {"root": {"name": "level3_girl%d" % k}, "timeline": wave_and_cheer_timeline(k == 2)})
    for name, settings in particles().items():
        write_json(os.path.join("particles", name), settings)
