"""What the scene-file tools share: nodes, tracks, the Timeline builder, the children's node trees
and the rooms' common moves (an invitation wiggle, a drop into a container).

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


def emitter(picture, **settings):
    """A particle file's settings with its picture."""
    return dict(settings, picture=picture)
