# SPDX-License-Identifier: MIT
"""What the scene-file tools share: nodes, tracks, the Timeline builder, the children's node trees,
the rooms' common moves (an invitation wiggle, a drop into a container, a container coming and
going) and the timelines every room's panel and children share.

Positions are design points (960 x 640, y up); timelines run at 60 frames a second. A track acts
whenever the frame lies between its first and last key, so every track keeps its keys inside
the animation ranges in which it acts.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from art import write_json  # noqa: E402


def sprite(name, picture, position, **extra):
    """A sprite node; the extra keys follow in the order given (a z of 0 is the default, left out)."""
    node = {"name": name, "kind": "sprite", "picture": picture, "position": list(position)}
    node.update((key, value) for key, value in extra.items() if not (key == "z" and value == 0))
    return node


def particle(name, file, position, z=5):
    return {"name": name, "kind": "particle", "file": file, "position": list(position), "z": z}


def track(node, prop, keys):
    return {"node": node, "property": prop,
            "keys": [{"frame": f, "value": list(v) if isinstance(v, tuple) else v} for f, v in keys]}


def write(name, document):
    """A scene file under content/scenes/."""
    write_json(os.path.join("scenes", name), document)


class Timeline:
    def __init__(self):
        self.animations, self.tracks = [], []

    def animation(self, name, start, end):
        self.animations.append({"name": name, "start": start, "end": end})
        return start

    def track(self, node, prop, *keys):
        self.tracks.append(track(node, prop, keys))

    def json(self):
        end = max(a["end"] for a in self.animations)
        return {"duration": end + 10, "animations": self.animations, "tracks": self.tracks}


# ---- The children (pictures by tools/art.py's character and save_character)

ARM_AT = {"armL": (-36, 106), "armR": (36, 106)}
ARM_REST = {"armL": 12, "armR": -12}
HEAD_AT = (0, 108)
MOUTH_AT = (60, 34)
MOUTH_REST = [1, 0.6]


def character_node(name, prefix, position, z=3, **extra):
    """A child standing with its feet at `position`: armL, armR, body, head with its mouth."""
    node = {"name": name, "position": list(position), "z": z}
    node.update(extra)
    node["children"] = [
        sprite(arm, "%s_%s.png" % (prefix, arm), ARM_AT[arm], z=2, anchor=[0.5, 0.95], rotation=ARM_REST[arm])
        for arm in ("armL", "armR")] + [
        sprite("body", prefix + "_body.png", (0, 0), z=1, anchor=[0.5, 0]),
        sprite("head", prefix + "_head.png", HEAD_AT, z=3, anchor=[0.5, 0.08], children=[
            sprite("mouth", prefix + "_mouth.png", MOUTH_AT, scale=MOUTH_REST),
        ]),
    ]
    return node


def talking(s, length=80, step=8):
    """Mouth scale keys from frame s: open and shut every `step` frames, back to rest at s + length."""
    keys = [(s, MOUTH_REST)]
    for i in range(1, (length - step) // step):
        keys.append((s + i * step, [1, 1.2 if i % 2 else 0.4]))
    keys.append((s + length, MOUTH_REST))
    return keys


# ---- The rooms' common moves

def invitation(t, node, start):
    """The thing wiggles and swells a little, after a short rest that holds its pause frame."""
    t.track(node, "rotation", (start + 14, 0), (start + 20, -10), (start + 26, 10), (start + 32, -8),
            (start + 38, 0), (start + 40, 0))
    t.track(node, "scale", (start + 14, 1), (start + 22, 1.15), (start + 30, 1), (start + 40, 1))


def into_basket(t, node, copy, start, above):
    """The item jumps over the basket, sinks into it and is replaced by its copy inside."""
    x, y = above
    t.track(node, "position", (start, (x, y + 100)), (start + 14, (x + 6, y + 125)), (start + 34, (x, y + 40)))
    t.track(node, "scale", (start, 1), (start + 14, 1.1), (start + 34, 0.6))
    t.track(node, "rotation", (start, 0), (start + 34, 0))
    t.track(node, "visible", (start, True), (start + 35, False), (start + 50, False))
    t.track(copy, "visible", (start + 35, True), (start + 50, True))


def come(t, nodes, start, end, hold, away, there, settle=12):
    """Nodes slide in from `away` to `there` over start..end, a little past and back over the
    last `settle` frames, and stay there until `hold`."""
    past = 12 if there[0] > away[0] else -12
    for node in nodes:
        keys = [(start, away), (end - settle, (there[0] + past, there[1])), (end, there)]
        if hold > end:
            keys.append((hold, there))
        t.track(node, "position", *keys)


def go(t, nodes, start, end, there, away):
    """Nodes leave `there` for `away`, first stepping back a little."""
    back = 15 if away[0] < there[0] else -15
    for node in nodes:
        t.track(node, "position", (start, there), (start + 12, (there[0] + back, there[1])), (end, away))


def basket_group(t, prefix, copy, first, inside, animation=None):
    """Four things, one invitation and one drop each; invitation k holds the pause frame
    first + 10 + 100 (k - 1), where nothing moves the held thing. The animations are named
    after `animation` (the nodes' prefix unless given)."""
    animation = animation or prefix
    for k in range(1, 5):
        a = first + (k - 1) * 100
        # Ends a frame before the drop: a looping invitation must not reach the drop's keys.
        t.animation("%sAni%d" % (animation, k), a, a + 39)
        invitation(t, "%s%d" % (prefix, k), a)
        t.animation("%sMove%d" % (animation, k), a + 40, a + 90)
        into_basket(t, "%s%d" % (prefix, k), "%s%d" % (copy, k), a + 40, inside)


def walk(t, name, start, end, frm, to, hop=7, step=10):
    """Little hops from frm to to: up every other step, on the ground at both ends."""
    keys = []
    steps = max(2, (end - start) // step)
    for i in range(steps + 1):
        f = start + (end - start) * i // steps
        x = frm[0] + (to[0] - frm[0]) * i / steps
        y = frm[1] + (to[1] - frm[1]) * i / steps + (hop if i % 2 and i < steps else 0)
        keys.append((f, (round(x, 2), round(y, 2))))
    t.track(name, "position", *keys)


# ---- The tool panel's and the children's own timelines

def panel_timeline(out, rest):
    """Frame 0 holds the panel out of view at `out`; "btnsCome" slides it a little past `rest`
    and ends at the resting pose, frame 50; "btnAni1".."btnAni5" bounce one button each."""
    t = Timeline()
    past = 10 if rest[0] > out[0] else -10
    s = t.animation("btnsCome", 0, 50)
    t.track("btns", "position", (s, out), (s + 35, (rest[0] + past, rest[1])), (s + 50, rest))
    for k in range(1, 6):
        t.track("btn%d" % k, "scale", (s, 1), (s + 50, 1))
    for k in range(1, 6):
        a = 60 + (k - 1) * 50
        t.animation("btnAni%d" % k, a, a + 40)
        t.track("btn%d" % k, "scale", (a, 1), (a + 10, 1.18), (a + 20, 1), (a + 30, 1.1), (a + 40, 1))
    return t.json()


def breathing(t):
    """"breathing" moves the body and the head's height only, so gestures may run with it."""
    s = t.animation("breathing", 0, 120)
    t.track("body", "scale", (s, 1), (s + 60, [1.03, 1.02]), (s + 120, 1))
    t.track("head", "position", (s, HEAD_AT), (s + 60, (HEAD_AT[0], HEAD_AT[1] + 3)), (s + 120, HEAD_AT))


def waving(t, wave):
    """"ani1": the child talks, tilts her head and waves the `wave` arm."""
    up = -1 if wave == "armR" else 1  # an arm raised outwards turns away from the body
    s = t.animation("ani1", 130, 210)
    t.track("mouth", "scale", *talking(s, 80))
    t.track("head", "rotation", (s, 0), (s + 20, -6 * up), (s + 45, 6 * up), (s + 65, -3 * up), (s + 80, 0))
    rest = ARM_REST[wave]
    t.track(wave, "rotation", (s, rest), (s + 15, 140 * up), (s + 25, 165 * up), (s + 35, 140 * up),
            (s + 45, 165 * up), (s + 55, 140 * up), (s + 70, rest), (s + 80, rest))


def wave_and_cheer_timeline(second):
    """Breathing, and two gestures while talking: a wave and a cheer (the second girl waves with
    her other arm and a little later, so the two never move alike)."""
    t = Timeline()
    breathing(t)
    wave, other = ("armL", "armR") if second else ("armR", "armL")
    up = 140 if second else -140
    s = t.animation("ani1", 130, 220)
    lag = 6 if second else 0
    t.track("mouth", "scale", *talking(s, 88))
    t.track("head", "rotation", (s, 0), (s + 20, -6 if second else 6), (s + 45, 6 if second else -6),
            (s + 65, 3), (s + 90, 0))
    rest = ARM_REST[wave]
    t.track(wave, "rotation", (s, rest), (s + 15 + lag, up), (s + 25 + lag, up * 1.18), (s + 35 + lag, up),
            (s + 45 + lag, up * 1.18), (s + 55 + lag, up), (s + 75, rest), (s + 90, rest))
    s = t.animation("ani2", 230, 320)
    t.track("mouth", "scale", *talking(s, 88, step=6 if second else 8))
    t.track("head", "rotation", (s, 0), (s + 15, 8 if second else -8), (s + 30, 0), (s + 45, 8 if second else -8),
            (s + 60, 0), (s + 90, 0))
    for arm in (wave, other):
        rest = ARM_REST[arm]
        lift = (-150 if arm == "armR" else 150)
        t.track(arm, "rotation", (s, rest), (s + 18 + lag, lift), (s + 30 + lag, lift * 0.8),
                (s + 42 + lag, lift), (s + 54 + lag, lift * 0.8), (s + 70, rest), (s + 90, rest))
    return t.json()


def curtains_timeline():
    """"curtainsAni": curtainL and curtainR sway from their rods, each the other way."""
    t = Timeline()
    s = t.animation("curtainsAni", 0, 240)
    for name, side in (("curtainL", 1), ("curtainR", -1)):
        t.track(name, "rotation", (s, 0), (s + 60, 2.5 * side), (s + 120, 0), (s + 180, -1.5 * side), (s + 240, 0))
        t.track(name, "scale", (s, 1), (s + 90, [0.96, 1]), (s + 180, [1.02, 1]), (s + 240, 1))
    return t.json()


def emitter(picture, **settings):
    """A particle file's settings with its picture."""
    return dict(settings, picture=picture)
