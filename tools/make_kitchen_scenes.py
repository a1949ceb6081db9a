# SPDX-License-Identifier: MIT
"""Writes the kitchen's scene files: the room with its main timeline, the tool-panel timeline and
the girl's timelines.

Run from the repository root: python3 tools/make_kitchen_scenes.py
Positions are design points (960 x 640, y up); timelines run at 60 frames a second. Every track
keeps its keys inside the animation ranges in which it acts, because a track acts whenever the
frame lies between its first and last key.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from scenes import (Timeline, basket_group, breathing, character_node, come, emitter, go,  # noqa: E402
                    panel_timeline, particle, sprite, waving, write)
from art import write_json  # noqa: E402

# Where things stand in the room.
BASKET_IN, BASKET_OUT = (253, 130), (-170, 130)
BASKET2_IN, BASKET2_OUT = (253, 138), (-170, 138)
DOOR_AT = (750, 345)          # the fridge door's hinge (left edge, middle)
DOOR_OPEN = [-0.35, 1]        # the door swung open towards the viewer
HAMMER_REST, HAMMER_OUT = (660, 100), (700, -150)
HAMMER_STRIKE = (718, 300)    # the head meets the door's hinge edge
GRID_IN, GRID_OUT = (480, 575), (480, 720)
PANEL_IN, PANEL_OUT = (52, 330), (-70, 330)

# Loose things on the floor, all above the bottom 80 points, where the app's banner ad lies.
ITEMS = {
    "item1": ("level1/item1.png", (560, 125)),
    "item2": ("level1/item2.png", (690, 112)),
    "item3": ("level1/item3.png", (470, 185)),
    "item4": ("level1/item4.png", (640, 180)),
}
FRIDGE_ITEMS = {  # food on the fridge shelves
    "fItem1": ("level1/fItem1.png", (795, 462)),
    "fItem2": ("level1/fItem2.png", (860, 458)),
    "fItem3": ("level1/fItem3.png", (805, 262)),
    "fItem4": ("level1/fItem4.png", (830, 165)),
}
DECOR = {  # target: (initial picture, anchor, position, shown at start, drop-zone size)
    "wall": ("level1/wallEmpty.png", [0.5, 0.5], (190, 490), True, (130, 110)),
    "fridge": ("level1/item_1/1.png", [0, 0.5], DOOR_AT, False, (160, 420)),
    "hood": ("level1/hood.png", [0.5, 0.5], (390, 470), True, (160, 120)),
    "plant": ("level1/plant.png", [0.5, 0.5], (510, 395), True, (90, 110)),
}
DECOR_CENTRE = {"wall": (190, 490), "fridge": (825, 345), "hood": (390, 470), "plant": (510, 395)}


# ---- level1.csb

def room():
    children = [sprite("bg", "level1/bg.png", (0, 0), z=-10, anchor=[0, 0])]
    for name, (picture, anchor, position, shown, _) in DECOR.items():
        children.append(sprite(name, picture, position, z=3 if name == "fridge" else 1,
                               anchor=anchor, visible=shown))
    children += [
        sprite("dustCabnet", "level1/dustCabnet.png", (635, 475), z=2),
        sprite("fridgeBody", "level1/fridgeBody.png", (825, 345)),
        sprite("dustFridge", "level1/dustFridge.png", (838, 365)),
        # Before the fridge items: at the same z the items are drawn over the open door.
        sprite("door", "level1/door.png", DOOR_AT, z=1, anchor=[0, 0.5], children=[
            sprite("crack", "level1/crack.png", (124, 205), visible=False),
        ]),
    ]
    for name, (picture, position) in FRIDGE_ITEMS.items():
        children.append(sprite(name, picture, position, z=1, visible=False))
    children += [
        {"name": "dummyCrack", "position": [874, 340], "anchor": [0.5, 0.5], "size": [70, 100], "z": 3},
        sprite("water", "level1/water.png", (362, 82), z=2),
        sprite("dust", "level1/dust.png", (480, 124), z=2),
        character_node("girl", "characters/girl", (150, 95)),
        # Each basket holds small copies of its items, shown as each item lands, behind its front.
        sprite("basket", "level1/basket.png", BASKET_OUT, z=3, children=[
            sprite("inBasket%d" % k, ITEMS["item%d" % k][0], p, z=-1, scale=0.6, visible=False)
            for k, p in zip(range(1, 5), [(40, 84), (96, 86), (66, 90), (104, 78)])]),
        sprite("basketPart_0", "level1/basketBack.png", BASKET2_OUT),
        sprite("basket_0", "level1/basketFront.png", BASKET2_OUT, z=2, children=[
            sprite("inBasket0_%d" % k, FRIDGE_ITEMS["fItem%d" % k][0], p, z=-1, scale=0.6, visible=False)
            for k, p in zip(range(1, 5), [(40, 86), (98, 86), (70, 92), (60, 80)])]),
    ]
    for name, (picture, position) in ITEMS.items():
        children.append(sprite(name, picture, position, z=4))
    children += [
        particle("bubblesWater", "particles/waterBubbles.plist", (362, 82)),
        particle("dustParticle", "particles/dustPuffs.plist", (480, 124)),
        particle("bubblesFridge", "particles/soapBubbles.plist", (838, 365)),
        particle("paintStar", "particles/paintStars.plist", (874, 340)),
        particle("bubblesCabnet", "particles/soapBubbles.plist", (635, 475)),
        sprite("brush1", "level1/brush1.png", (663, -285), z=6),
        sprite("hammer", "level1/hammer.png", HAMMER_OUT, z=6, anchor=[0.5, 0.15], rotation=-80),
        sprite("btns", "level1/panel.png", PANEL_OUT, z=7, children=[
            sprite("btn%d" % k, "level1/btn.png", (50, 450 - (k - 1) * 100), children=[
                sprite("item", "level1/icon_%s.png" % icon, (42, 42))])
            for k, icon in zip(range(1, 6), ("basket", "wiper", "brushDust", "towelSponge", "hammer"))]),
        sprite("wiper", "level1/wiper.png", (48, 310), z=8, visible=False),
        sprite("brushDust", "level1/brushDust.png", (56, 376), z=8, visible=False),
        sprite("towel", "level1/towel.png", (50, 223), z=8, visible=False),
        sprite("sponge", "level1/sponge.png", (50, 223), z=8, visible=False),
        sprite("bar", "level1/barFrame.png", (480, 605), z=9, children=[
            sprite("bar1", "level1/barFill.png", (6, 17), anchor=[0, 0.5], scale=[0, 1])]),
        {"name": "buttonGrid", "position": list(GRID_OUT), "z": 9, "children": [
            sprite("btn%d" % k, "level1/catBtn%d.png" % k, (-150 + (k - 1) * 100, 0)) for k in range(1, 5)]},
        sprite("grid", "level1/gridPanel.png", (15, 95), z=10, anchor=[0, 0], children=[
            sprite("up", "level1/up.png", (45, 424)),
            sprite("down", "level1/down.png", (45, 26)),
        ]),
        sprite("doneBtn", "level1/done.png", (740, 595), z=10),
    ]
    for k, name in enumerate(DECOR, 1):
        children.append(sprite("handArrow%d" % k, "level1/arrow.png", DECOR_CENTRE[name], z=10,
                               anchor=[0.5, -0.3]))
    for k, name in enumerate(DECOR, 1):
        children.append({"name": "rect%d" % k, "position": list(DECOR_CENTRE[name]), "anchor": [0.5, 0.5],
                         "size": list(DECOR[name][4])})
    children.append(sprite("selecItem", "level1/item_0/small/1.png", (150, 300), z=11, visible=False))
    return {"name": "level1", "size": [960, 640], "children": children}


def main_timeline():
    t = Timeline()
    # The first basket comes in and stays through the four loose items.
    s = t.animation("basketCome", 0, 60)
    come(t, ["basket"], s, s + 60, 450, BASKET_OUT, BASKET_IN)
    basket_group(t, "item", "inBasket", 60, BASKET_IN)  # pauses 70, 170, 270, 370
    s = t.animation("basketGo", 460, 510)
    go(t, ["basket"], s, s + 50, BASKET_IN, BASKET_OUT)
    # The fridge opens; its food shows once the door has swung past it. The door stays open
    # through the fridge basket and the towel.
    s = t.animation("fridgeOpen", 515, 555)
    t.track("door", "scale", (s, [1, 1]), (s + 30, [DOOR_OPEN[0] - 0.05, 1]), (s + 40, DOOR_OPEN), (1070, DOOR_OPEN))
    for k in range(1, 5):
        t.track("fItem%d" % k, "visible", (s, False), (s + 18, True), (s + 40, True))
    s = t.animation("baksetCome2", 560, 605)
    come(t, ["basket_0", "basketPart_0"], s, s + 45, 1010, BASKET2_OUT, BASKET2_IN, settle=10)
    basket_group(t, "fItem", "inBasket0_", 610, BASKET2_IN, animation="fitem")  # pauses 620 .. 920
    s = t.animation("basketGo2", 1010, 1070)
    go(t, ["basket_0", "basketPart_0"], s, s + 60, BASKET2_IN, BASKET2_OUT)
    # The door swings shut, slams crooked and cracks; the hammer is brought next to it.
    s = t.animation("doorClose", 1080, 1140)
    t.track("door", "scale", (s, DOOR_OPEN), (s + 25, [1, 1]), (s + 60, [1, 1]))
    t.track("door", "rotation", (s, 0), (s + 25, 0), (s + 30, 8), (s + 34, 5), (s + 38, 6), (s + 60, 6))
    t.track("crack", "visible", (s + 25, True), (s + 60, True))
    t.track("hammer", "position", (s + 25, HAMMER_OUT), (s + 55, HAMMER_REST), (s + 60, HAMMER_REST))
    t.track("hammer", "rotation", (s + 25, -80), (s + 60, -80))
    # Three blows: each invitation pulses the hammer; each blow hits the hinge three times and
    # straightens the door by a third.
    for b in range(1, 4):
        a = 1150 + (b - 1) * 210
        t.animation("hammerAni%d" % b, a, a + 40)
        t.track("hammer", "position", (a, HAMMER_REST), (a + 40, HAMMER_REST))
        t.track("hammer", "scale", (a, 1), (a + 10, 1.2), (a + 20, 1), (a + 30, 1.2), (a + 40, 1))
        t.track("hammer", "rotation", (a, -80), (a + 10, -68), (a + 20, -80), (a + 30, -68), (a + 40, -80))
        m = a + 50
        t.animation("hammerMove%d" % b, m, m + 150)
        t.track("hammer", "position", (m, HAMMER_REST), (m + 20, HAMMER_STRIKE), (m + 125, HAMMER_STRIKE),
                (m + 145, HAMMER_REST), (m + 150, HAMMER_REST))
        t.track("hammer", "scale", (m, 1), (m + 150, 1))
        t.track("hammer", "rotation", (m, -80), (m + 20, -45), (m + 35, 5), (m + 50, -45), (m + 65, 5),
                (m + 80, -45), (m + 95, 5), (m + 110, -45), (m + 125, -45), (m + 145, -80), (m + 150, -80))
        r = 6 - 2 * (b - 1)
        t.track("door", "rotation", (m, r), (m + 35, r), (m + 37, r - 0.67), (m + 65, r - 0.67),
                (m + 67, r - 1.33), (m + 95, r - 1.33), (m + 97, r - 2), (m + 150, r - 2))
    s = t.animation("hammerDone", 1780, 1840)
    t.track("hammer", "position", (s, HAMMER_REST), (s + 15, (HAMMER_REST[0] - 20, HAMMER_REST[1] + 40)),
            (s + 60, (HAMMER_REST[0] - 40, -170)))
    t.track("hammer", "rotation", (s, -80), (s + 60, -260))
    # The decoration buttons drop in from the top and go back up at the end.
    s = t.animation("btnsCome", 1850, 1900)
    t.track("buttonGrid", "position", (s, GRID_OUT), (s + 40, (GRID_IN[0], GRID_IN[1] - 8)), (s + 50, GRID_IN))
    s = t.animation("btnsGo1", 1910, 1960)
    t.track("buttonGrid", "position", (s, GRID_IN), (s + 10, (GRID_IN[0], GRID_IN[1] - 10)),
            (s + 50, (GRID_OUT[0], GRID_OUT[1] + 20)))
    return t.json()


def girl_timeline():
    t = Timeline()
    breathing(t)
    waving(t, "armR")
    return t.json()


def particles():
    """Emitters: the completion burst and the touch trail every room uses, and the kitchen's
    scrubbing effects (continuous, stopped by the room)."""
    return {
        # The rooms show it at scale 2.9 over the whole room: small, slow and short, so the
        # room stays in sight (about 100 points across, gone in half a second).
        "explosion.plist": emitter("particles/burstStar.png", duration=0.15, emissionRate=200, life=0.45,
                                   lifeVar=0.1, speed=40, speedVar=12, angle=90, angleVar=180,
                                   gravity=[0, -30], positionVar=[3, 3], startColor=[255, 225, 80, 255],
                                   endColor=[255, 120, 200, 0], startSize=7, endSize=2, maxParticles=30),
        "moveParticle.plist": emitter("particles/sparkle.png", duration=-1, emissionRate=50, life=0.5,
                                      lifeVar=0.15, speed=40, speedVar=20, angle=90, angleVar=180,
                                      gravity=[0, -60], positionVar=[6, 6], startColor=[255, 255, 210, 255],
                                      endColor=[255, 190, 90, 0], startSize=16, endSize=4, maxParticles=40),
        "waterBubbles.plist": emitter("particles/bubble.png", duration=-1, emissionRate=30, life=0.9,
                                      lifeVar=0.3, speed=60, speedVar=25, angle=90, angleVar=50,
                                      gravity=[0, 40], positionVar=[60, 18], startColor=[200, 235, 255, 255],
                                      endColor=[160, 210, 255, 0], startSize=18, endSize=8, maxParticles=40),
        "dustPuffs.plist": emitter("particles/puff.png", duration=-1, emissionRate=25, life=0.8, lifeVar=0.2,
                                   speed=50, speedVar=20, angle=90, angleVar=70, gravity=[0, 20],
                                   positionVar=[50, 16], startColor=[190, 190, 190, 220],
                                   endColor=[160, 160, 160, 0], startSize=24, endSize=40, maxParticles=30),
        "soapBubbles.plist": emitter("particles/bubble.png", duration=-1, emissionRate=30, life=1.0,
                                     lifeVar=0.3, speed=50, speedVar=25, angle=90, angleVar=90,
                                     gravity=[0, 30], positionVar=[45, 30], startColor=[255, 255, 255, 255],
                                     endColor=[210, 240, 255, 0], startSize=16, endSize=8, maxParticles=40),
        "paintStars.plist": emitter("particles/burstStar.png", duration=-1, emissionRate=24, life=0.7,
                                    lifeVar=0.2, speed=70, speedVar=30, angle=90, angleVar=180,
                                    gravity=[0, -80], positionVar=[20, 40], startColor=[160, 230, 220, 255],
                                    endColor=[255, 255, 255, 0], startSize=16, endSize=4, maxParticles=30),
    }


if __name__ == "__main__":
    write("level1.csb", {"root": room(), "timeline": main_timeline()})
    write("level1_Btns.csb", {"root": {"name": "level1_Btns"}, "timeline": panel_timeline(PANEL_OUT, PANEL_IN)})
    write("level1_girl.csb", {"root": {"name": "level1_girl"}, "timeline": girl_timeline()})
    for name, settings in particles().items():
        write_json(os.path.join("particles", name), settings)
