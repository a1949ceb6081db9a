# SPDX-License-Identifier: MIT
"""Checks the four rooms' content by reading the files: every node and animation the room's
table names exists where the room looks for it (the names come from the game itself, through
`plumtwiggle-sim --room-needs`, with the problems the rooms' own checks at creation met), every
track keeps its keys inside its animations and names one node, no track moves a held thing at
its pause frame or touches a layer the code fades step by step, the containers and the painting
stand where the hints point when the code pauses the room, the loose things lie clear of the
banner ad and the corner buttons, and every picture, particle file and sound the room names is
there.

Run from the repository root, after a build:
    python3 tools/check_room_content.py [--sim build/sim/plumtwiggle-sim] [--content content]
Exit status 1 on a problem, 2 when the runner cannot tell the rooms' names.
"""

import argparse
import json
import os
import struct
import subprocess
import sys

CONTENT = "content"
SIM = os.path.join("build", "sim", "plumtwiggle-sim")
SEARCH = ["", "Armatures", "misc", "scenes", "sounds", "promotion"]
SCREEN = (0, 0, 960, 640)
problems = []


def problem(file, text):
    problems.append("%s: %s" % (file, text))


def find(name):
    for folder in SEARCH:
        path = os.path.join(CONTENT, folder, name)
        if os.path.isfile(path):
            return path
    return None


def need_file(name, why):
    if not find(name):
        problems.append("missing file %s (%s)" % (name, why))


def load(name):
    with open(find(name)) as f:
        return json.load(f)


def picture_size(name):
    path = find(name)
    if not path:
        return (0, 0)
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


# ---- Scene trees

def walk(node, parents=()):
    yield node, parents
    for child in node.get("children", []):
        yield from walk(child, parents + (node,))


def names_of(root):
    found = {}
    for node, parents in walk(root):
        found.setdefault(node.get("name", ""), []).append((node, parents))
    return found


def lookup(root, path):
    """A node by its path of names from the root ("bar/bar1"), as the room's code finds it."""
    node = root
    for name in path.split("/"):
        kids = [c for c in node.get("children", []) if c.get("name") == name]
        if len(kids) != 1:
            return None
        node = kids[0]
    return node


def size_of(node):
    if node.get("kind") == "sprite" and node.get("picture"):
        return picture_size(node["picture"])
    return tuple(node.get("size", (0, 0)))


def scale_of(node):
    s = node.get("scale", 1)
    return (s, s) if not isinstance(s, list) else tuple(s)


def world_box(node, parents):
    """(x0, y0, x1, y1) in the root's points; rotations are left out."""
    ox, oy, sx, sy = 0.0, 0.0, 1.0, 1.0
    for n in list(parents[1:]) + [node]:  # the root's own space is the design space
        px, py = n.get("position", (0, 0))
        nsx, nsy = scale_of(n)
        w, h = size_of(n)
        default = (0.5, 0.5) if n.get("kind") in ("sprite", "particle") else (0, 0)
        ax, ay = n.get("anchor", default)
        ox, oy = ox + sx * (px - nsx * ax * w), oy + sy * (py - nsy * ay * h)
        sx, sy = sx * nsx, sy * nsy
    w, h = size_of(node)
    return (ox, oy, ox + sx * w, oy + sy * h)


def contains(box, point, margin=0):
    return box[0] - margin <= point[0] <= box[2] + margin and box[1] - margin <= point[1] <= box[3] + margin


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def shown(node, parents):
    """Drawn at all: visible with its parents, not faded out, not scaled to nothing."""
    for n in list(parents) + [node]:
        if not n.get("visible", True) or n.get("opacity", 255) == 0 or 0 in scale_of(n):
            return False
    return True


def in_view(node, parents):
    return shown(node, parents) and overlaps(world_box(node, parents), SCREEN)


# ---- Timelines

def value_at(track, frame):
    """The track's value at frame, or None when it does not act there."""
    keys = track["keys"]
    if not keys or not keys[0]["frame"] <= frame <= keys[-1]["frame"]:
        return None
    k = 0
    while k + 1 < len(keys) and keys[k + 1]["frame"] <= frame:
        k += 1
    a, b = keys[k], keys[min(k + 1, len(keys) - 1)]
    if track["property"] in ("visible", "picture") or b["frame"] == a["frame"]:
        return a["value"]
    t = (frame - a["frame"]) / (b["frame"] - a["frame"])
    if isinstance(a["value"], list) or isinstance(b["value"], list):
        va = a["value"] if isinstance(a["value"], list) else [a["value"]] * 2
        vb = b["value"] if isinstance(b["value"], list) else [b["value"]] * 2
        return [va[i] + (vb[i] - va[i]) * t for i in range(2)]
    return a["value"] + (b["value"] - a["value"]) * t


def index_of(root):
    """Each name's node as a timeline track finds it: the first of that name, depth first."""
    index = {}
    for node, _ in walk(root):
        if node is not root:
            index.setdefault(node.get("name", ""), node)
    return index


def apply(root, timeline, frame):
    index = index_of(root)
    for t in timeline["tracks"]:
        v = value_at(t, frame)
        if v is not None and t["node"] in index:
            index[t["node"]][t["property"]] = v


def posed(root, timeline, frame, anims):
    """A copy of the tree as the room shows it at frame: every animation before it played to
    its end, then the one holding the frame played up to it. Each track keeps the value of the
    last frame it acted on, the later track winning on the same frame."""
    tree = json.loads(json.dumps(root))
    index = index_of(tree)
    tracks = timeline["tracks"]
    for start, end in sorted(anims.values()):
        if start > frame:
            break
        stop = min(end, frame)
        acts = sorted((min(t["keys"][-1]["frame"], stop), i) for i, t in enumerate(tracks)
                      if t["keys"] and t["keys"][0]["frame"] <= stop and t["keys"][-1]["frame"] >= start)
        for f, i in acts:
            t = tracks[i]
            if t["node"] in index:
                index[t["node"]][t["property"]] = value_at(t, max(f, t["keys"][0]["frame"]))
    return tree


def check_timeline(file, timeline, target, pauses=None, untouched=(), stops=None):
    """Animations in order; every track names one node of the target's tree, keeps its keys in
    the animations and stays off the held things at their pause frames; no track changes the
    opacity of the `untouched` layers. `stops` are the frames the timeline is held at besides
    playing its animations, when known."""
    anims = {a["name"]: (a["start"], a["end"]) for a in timeline["animations"]}
    ordered = sorted(anims.items(), key=lambda a: a[1])
    for (n1, (s1, e1)), (n2, (s2, e2)) in zip(ordered, ordered[1:]):
        if s2 < e1:
            problem(file, "animations %s and %s overlap" % (n1, n2))
    names = names_of(target)
    for t in timeline["tracks"]:
        if t["node"] not in names:
            problem(file, "track names missing node %s" % t["node"])
        elif len(names[t["node"]]) > 1:
            problem(file, "track names %s, which %d nodes are called" % (t["node"], len(names[t["node"]])))
        frames = [k["frame"] for k in t["keys"]]
        if frames != sorted(frames) or not frames:
            problem(file, "keys of %s not sorted" % t["node"])
            continue
        first, last = frames[0], frames[-1]
        # The frames a track acts on must be covered by animations from end to end. Frames
        # between animations are visited only where the timeline is held: a gap is harmless when
        # it holds none of `stops`, or, where they are not known, when it is short (back-to-back
        # animations).
        reach = first
        for s, e in sorted(r for r in anims.values() if r[1] >= first and r[0] <= last):
            gap_visited = (any(reach < f < s and f <= last for f in stops) if stops is not None
                           else s > reach + 10)
            if gap_visited:
                break
            reach = max(reach, e)
        if reach < last:
            problem(file, "track %s %s keys %s..%s leave the animations" % (t["node"], t["property"], first, last))
        for f in frames:
            if not any(s <= f <= e for s, e in anims.values()):
                problem(file, "key at %s of %s lies outside every animation" % (f, t["node"]))
        for node, frames in (pauses or {}).items():
            for frame in frames:
                if t["node"] == node and first <= frame <= last:
                    problem(file, "track %s %s acts at its pause frame %s" % (node, t["property"], frame))
        if t["node"] in untouched and t["property"] == "opacity" and last > 0:
            problem(file, "track changes the opacity of %s, which the room fades step by step" % t["node"])
    return anims


def check_character(file, timeline, node, wanted):
    anims = check_timeline(file, timeline, node)
    for name in wanted:
        if name not in anims:
            problem(file, "no animation %s" % name)
    # Breathing runs on its own timeline beside the gestures: they must not move one thing.
    def moved(names):
        return {(t["node"], t["property"]) for t in timeline["tracks"]
                if any(anims[n][0] <= t["keys"][0]["frame"] <= anims[n][1] for n in names if n in anims)}
    both = moved(["breathing"]) & moved([n for n in wanted if n != "breathing"])
    for node_name, prop in sorted(both):
        problem(file, "breathing and a gesture both move %s %s" % (node_name, prop))


def check_files(file, doc):
    for node, _ in walk(doc["root"]):
        if node.get("picture"):
            need_file(node["picture"], "%s: %s" % (file, node.get("name", "")))
        if node.get("file"):
            need_file(node["file"], "%s: %s" % (file, node.get("name", "")))
            if find(node["file"]):
                need_file(load(node["file"]).get("picture", ""), node["file"])
    for t in doc.get("timeline", {}).get("tracks", []):
        if t["property"] == "picture":
            for k in t["keys"]:
                need_file(k["value"], "%s timeline" % file)


# ---- One room

def check_room(room):
    file = room["scene"]
    doc = load(file)
    root = doc["root"]
    check_files(file, doc)
    for path in room["nodes"]:
        if lookup(root, path) is None:
            problem(file, "no single node %s" % path)
    for path in room["particles"]:
        node = lookup(root, path)
        if node is not None and node.get("kind") != "particle":
            problem(file, "%s is not a particle node" % path)
    bar1 = lookup(root, "bar/bar1")
    if bar1 is not None and (bar1.get("anchor") != [0, 0.5] or scale_of(bar1)[0] != 0):
        problem(file, "bar1 must have anchor (0, 0.5) and scaleX 0")
    btns = lookup(root, "btns")
    for k in range(1, 6):
        if lookup(root, "btns/btn%d/item" % k) is None:
            problem(file, "btns > btn%d has no single item" % k)
    for path, rest in room["rests"].items():
        node = lookup(root, path)
        if node is not None and [round(v, 2) for v in node.get("position", (0, 0))] != [round(v, 2) for v in rest]:
            problem(file, "%s does not stand at its rest %s" % (path, list(rest)))

    pauses = {}
    for group in room["groups"]:
        for k, frame in enumerate(group["pauses"], 1):
            pauses.setdefault("%s%d" % (group["prefix"], k), []).append(frame)
    for node, frames in room.get("held", {}).items():
        pauses.setdefault(node, []).extend(frames if isinstance(frames, (list, tuple)) else [frames])
    timeline = doc["timeline"]
    # The room holds its timeline at frame 0 when it is built, then where its tasks pause it.
    anims = check_timeline(file, timeline, root, pauses, room["faded"], {0} | set(room["pause_frames"]))
    for name in room["animations"]:
        if name not in anims:
            problem(file, "no animation %s" % name)
    if any(name not in anims for name in room["animations"]):
        return

    def node_in(tree, path):
        """The node at path and its parents from the root down."""
        parts = path.split("/")
        parents = [tree] + [lookup(tree, "/".join(parts[:i])) for i in range(1, len(parts))]
        return lookup(tree, path), tuple(parents)

    # At the start the containers (and what comes later) are out of view, the loose things in view.
    start = posed(root, timeline, 0, anims)
    for path in room["later"]:
        node, parents = node_in(start, path)
        if node is not None and in_view(node, parents):
            problem(file, "%s is in view at the start" % path)
    for group in room["groups"]:
        for k in range(1, len(group["pauses"]) + 1):
            node, parents = node_in(start, "%s%d" % (group["prefix"], k))
            if node is None:
                problem(file, "no node %s%d" % (group["prefix"], k))
                continue
            box = world_box(node, parents)
            if not in_view(node, parents) and group.get("shown", True):
                problem(file, "%s%d is not in view at the start" % (group["prefix"], k))
            if box[1] < 80:
                problem(file, "%s%d reaches below y 80, under the banner ad" % (group["prefix"], k))
            if any(overlaps(box, corner) for corner in room["corners"]):
                problem(file, "%s%d lies on the corner buttons" % (group["prefix"], k))
    # At each pause frame the group's container stands in view where its hint points.
    for group in room["groups"]:
        for k, frame in enumerate(group["pauses"], 1):
            name = "%sAni%d" % (group["animation"], k)
            s, e = anims.get(name, (0, -1))
            if not s <= frame <= e:
                problem(file, "pause frame %d is not inside %s" % (frame, name))
            tree = posed(root, timeline, frame, anims)
            node, parents = node_in(tree, group["container"])
            if node is None or not in_view(node, parents) or not contains(world_box(node, parents), group["hint"]):
                problem(file, "at pause frame %d %s is not in view under its hint %s" %
                        (frame, group["container"], list(group["hint"])))
    # Each tool's target covers its hint; the posed ones (painting) at their pause frames.
    for path, hint, frame in room["targets"]:
        tree = posed(root, timeline, frame, anims) if frame else root
        node, parents = node_in(tree, path)
        if node is None:
            continue
        if not contains(world_box(node, parents), hint):
            problem(file, "%s does not cover its hint %s%s" % (path, list(hint), " at frame %d" % frame if frame else ""))
    for frame, paths in room.get("posed", {}).items():
        tree = posed(root, timeline, frame, anims)
        for path in paths:
            node, parents = node_in(tree, path)
            if node is not None and not in_view(node, parents):
                problem(file, "%s is not in view at frame %d" % (path, frame))
    for frame, rests in room.get("posed_rests", {}).items():
        tree = posed(root, timeline, frame, anims)
        for path, rest in rests.items():
            node, _ = node_in(tree, path)
            if node is not None and [round(v, 2) for v in node.get("position", (0, 0))] != list(rest):
                problem(file, "%s is not at its rest %s at frame %d" % (path, list(rest), frame))

    if not find(room["panel"]):
        problem(file, "missing panel file %s" % room["panel"])
        return
    panel = load(room["panel"])
    check_files(room["panel"], panel)
    panel_anims = check_timeline(room["panel"], panel["timeline"], btns)
    for name in room["panel_animations"]:
        if name not in panel_anims:
            problem(room["panel"], "no animation %s" % name)
    for frame, want in ((0, False), (50, True)):
        tree = json.loads(json.dumps({"children": [btns]}))
        apply(tree, panel["timeline"], frame)
        if in_view(tree["children"][0], ()) != want:
            problem(room["panel"], "the panel is %sin view at frame %d" % ("not " if want else "", frame))

    for node_path, (character_file, gestures) in room["characters"].items():
        if not find(character_file):
            problem(file, "missing character file %s" % character_file)
            continue
        character = load(character_file)
        node = lookup(root, node_path)
        if node is not None:
            check_character(character_file, character["timeline"], node, gestures)
    for node_path, (other_file, wanted) in room["timelines"].items():
        if not find(other_file):
            problem(file, "missing timeline file %s" % other_file)
            continue
        other = load(other_file)
        node = lookup(root, node_path)
        if node is None:
            continue
        other_anims = check_timeline(other_file, other["timeline"], node)
        for name in wanted:
            if name not in other_anims:
                problem(other_file, "no animation %s" % name)
    for name in room["files"]:
        need_file(name, file)
    for name in room["sounds"]:
        need_file("sounds/%s.mp3" % name, "%s sound" % file)


def groups(*rows):
    return [{"prefix": p, "animation": a, "pauses": f, "container": c, "hint": h, "shown": s}
            for p, a, f, c, h, s in rows]


FRAME = ["moreGames.png", "home.png", "next.png", "camera.png", "hand-XS.png", "black.png",
         "particles/explosion.plist", "particles/moveParticle.plist"]
SOUNDS = (["selection", "completion", "star-particles-2", "camera", "level1/speaking/dustBin",
           "level1/put-in-basket", "level1/colour-rubing", "level1/dust-clean", "level1/pieces-move"] +
          ["expressions/%d" % r for r in range(9)] + ["DressUp/speaking/%d" % m for m in range(1, 6)])

# ---- What each room relies on beyond the names its table gives the game (those come from the
# runner): where things rest and pause, what the code fades, where the hints point.

KITCHEN = {
    "rests": {"wiper": (48, 310), "brushDust": (56, 376), "sponge": (50, 223), "towel": (50, 223),
              "brush1": (663, -285)},
    "groups": groups(("item", "item", (70, 170, 270, 370), "basket", (253, 172), True),
                     ("fItem", "fitem", (620, 720, 820, 920), "basket_0", (253, 172), False)),
    "faded": ["water", "dust", "dustFridge", "dustCabnet", "crack"],
    "later": ["basket", "basket_0"],
    "targets": [("water", (362, 82), 0), ("dust", (480, 124), 0), ("dustFridge", (838, 365), 0),
                ("dummyCrack", (874, 340), 0), ("dustCabnet", (635, 475), 0)],
    "corners": [(878, 8, 942, 322)],
    "files": (FRAME + ["level1/item_%d/%d.png" % (c, n) for c in range(4) for n in range(1, 7)] +
              ["level1/item_%d/small/%d.png" % (c, n) for c in range(4) for n in range(1, 7)]),
    "sounds": SOUNDS + ["level1/speaking/start", "level1/press-button", "level1/hammer"],
}

PENCIL_RESTS = {"pencil1": (329.27, 152.09), "pencil2": (419.84, 152.09), "pencil3": (510.42, 152.09)}
BEDROOM = {
    "rests": dict({"wiper": (878, 351), "brushDust": (915, 294), "sponge": (900, 203), "brushSpider": (890, 120),
                   "brush1": (360, -285), "selecItem": (880, 300)}, **PENCIL_RESTS),
    "groups": groups(("item", "item", (70, 170, 270, 370), "basket", (339, 172), True),
                     ("cloth", "cloth", (570, 670, 770, 870), "basket_0", (381, 135), True),
                     ("toy", "toy", (1070, 1170, 1270, 1370), "box", (349, 145), True)),
    "held": {"pencil1": 1570, "pencil2": 1620, "pencil3": 1670},
    "faded": ["water", "dust", "dustCabnet", "spider", "crack", "color1", "color2", "color3"],
    "later": ["basket", "basket_0", "box", "paintng", "needle", "grid_Pillow", "pillow1", "selecItem",
              "brush1"] + list(PENCIL_RESTS),
    "targets": [("water", (415, 95), 0), ("dust", (502, 143), 0), ("dustCabnet", (505, 444), 0),
                ("spider", (800, 474), 0), ("dummyCrack", (507, 273), 0), ("pillow", (422, 242), 0),
                ("dummyColor1", (471, 317), 0), ("dummyColor2", (456, 338), 0), ("dummyColor3", (443, 358), 0),
                ("paintng", (471, 317), 1570), ("paintng", (456, 338), 1620), ("paintng", (443, 358), 1670)],
    # The painting and the pencils are there while a pencil is held; the needle once it is offered;
    # the pillows once they have come.
    "posed": {1570: ["paintng"] + list(PENCIL_RESTS), 1620: ["paintng"] + list(PENCIL_RESTS),
              1670: ["paintng"] + list(PENCIL_RESTS), 1795: ["needle", "pillowZoom"],
              2135: ["grid_Pillow"] + ["grid_Pillow/pillow%d" % k for k in range(1, 7)]},
    "posed_rests": {1570: PENCIL_RESTS},
    "corners": [(8, 8, 72, 322)],
    "files": FRAME + ["level2/pillows/%d.png" % k for k in range(1, 7)],
    "sounds": SOUNDS + ["level2/speaking/start", "level1/needle-sound"],
}


# The bathroom's close-ups: each tool is held at its pause frame, resting where the room's code
# puts it back, first over the sink, then over the toilet.
CLOSE_UP_TOOLS = {"cleaner": ((670, 920), (45.37, 126.41), (272.75, 126.41)),
                  "sponge2": ((720, 970), (118.17, 123.16), (345.55, 123.16)),
                  "brush": ((770, 1020), (216.47, 123.16), (443.85, 123.16))}
BATHROOM = {
    "rests": {"wiper": (878, 351), "brushDust": (915, 294), "sponge": (900, 203), "brushSpider": (890, 120),
              "brush1": (360, -285), "selecItem": (880, 300)},
    "groups": groups(("item", "item", (70, 170, 270, 370), "basket", (341, 199), True)),
    "held": {tool: frames for tool, (frames, _, _) in CLOSE_UP_TOOLS.items()},
    "faded": ["water", "dust", "dustTub", "dustMirror", "spider", "crack", "dustSink1", "dustSink2",
              "dustcomode1", "dustcomode2", "foam1", "foam2"],
    "later": ["basket", "brush1", "zoomIn", "zoomIn_0", "selecItem"] + list(CLOSE_UP_TOOLS),
    "targets": [("water", (450, 108), 0), ("dust", (544, 157), 0), ("dustTub", (718, 279), 0),
                ("mirror", (124, 429), 0), ("dummyCrack", (472, 389), 0)] +
               [("dummySink", (198, 327), f) for f in CLOSE_UP_TOOLS["cleaner"][0][:1]] +
               [("dummyComode", (430, 299), f) for f in CLOSE_UP_TOOLS["cleaner"][0][1:]],
    # Each close-up and its tool while the tool is held.
    "posed": dict([(frames[0], ["zoomIn", "zoomIn/sink", tool]) for tool, (frames, _, _) in CLOSE_UP_TOOLS.items()] +
                  [(frames[1], ["zoomIn_0", "zoomIn_0/comode", tool]) for tool, (frames, _, _) in CLOSE_UP_TOOLS.items()]),
    "posed_rests": dict([(frames[0], {tool: sink}) for tool, (frames, sink, _) in CLOSE_UP_TOOLS.items()] +
                        [(frames[1], {tool: toilet}) for tool, (frames, _, toilet) in CLOSE_UP_TOOLS.items()]),
    # The corner buttons lie along the bottom: more games on the left, camera to home on the right.
    "corners": [(8, 8, 72, 72), (608, 8, 852, 72)],
    "files": (FRAME + ["level3/item_%d/%d.png" % (c, n) for c in range(3) for n in range(1, 7)] +
              ["level3/item_%d/small/%d.png" % (c, n) for c in range(3) for n in range(1, 7)]),
    "sounds": SOUNDS + ["level3/speaking/start", "level1/drop"],
}


# ---- The dining room (room 4): what its own steps rely on beyond the rooms' table.

DINING_REST = {"wiper": (878, 351), "brushDust": (915, 294), "sponge": (900, 203), "brushSpider": (890, 120),
               "brush1": (360, -285), "towel": (428, 107), "shower": (157, -294), "cell": (415, 57)}
DININGROOM = {
    "rests": DINING_REST,
    "groups": groups(("item", "item", (70, 170, 270, 370), "basket", (339, 172), True),
                     ("plate", "plate", (570, 670, 770, 870), "basket_0", (381, 135), True),
                     ("flower", "flower", (1420, 1520, 1620), "dummyFlower", (494, 255), False)),
    "held": {"towel": 1070, "shower": 1270, "cell": 1820},
    "faded": ["water", "dust", "spider", "dustTable", "color", "dustMirror"],
    "later": ["basket", "basket_0", "basketPart", "bowl", "towel", "brush1", "shower", "vaseZoom", "puzzleZoom",
              "cell", "brushDust", "sponge", "brushSpider"] + ["flower%d" % k for k in range(1, 4)],
    "targets": [("water", (407, 188), 0), ("dust", (411, 140), 0), ("spider", (445, 475), 0),
                ("dummyTable", (584, 249), 0), ("dummyTable", (600, 255), 0), ("mirror", (104, 453), 0),
                ("dummyFlower", (494, 255), 1420), ("dummyCell", (454, 185), 1820)],
    # The bowl while the towel is taken from it, the spray bottle while held, the close-ups and
    # their pieces while a piece is held.
    "posed": {1070: ["bowl", "bowl/towel1"], 1270: ["shower"],
              1420: ["vaseZoom", "flower1", "flower2", "flower3"], 1520: ["vaseZoom", "flower2", "flower3"],
              1620: ["vaseZoom", "flower3"], 1820: ["puzzleZoom", "cell"]},
    "posed_rests": {1270: {"shower": (157, 94)}, 1820: {"cell": (415, 57)}},
    "corners": [(8, 8, 72, 282)],
    "files": FRAME,
    "sounds": SOUNDS + ["level4/speaking/start", "level1/spray-sound", "when-finalized"],
}


def check_diningroom(room):
    """What the dining room's own steps rely on beyond the rooms' table."""
    file = room["scene"]
    doc = load(file)
    root, timeline = doc["root"], doc["timeline"]
    anims = {a["name"]: (a["start"], a["end"]) for a in timeline["animations"]}

    def at(tree, path):
        parts = path.split("/")
        return lookup(tree, path), tuple([tree] + [lookup(tree, "/".join(parts[:i])) for i in range(1, len(parts))])

    def centre(tree, path):
        node, parents = at(tree, path)
        if node is None:
            return None
        x0, y0, x1, y1 = world_box(node, parents)
        return ((x0 + x1) / 2, (y0 + y1) / 2)

    # The layers the code fades start where the fading begins.
    for path, want in (("table/dustTable", 255), ("mirror/dustMirror", 255), ("water", 255), ("dust", 255),
                       ("spider", 255), ("table/color", 0)):
        node = lookup(root, path)
        if node is not None and node.get("opacity", 255) != want:
            problem(file, "%s must start at opacity %d" % (path, want))
    # The clock's hands turn about the clock's middle.
    clock = lookup(root, "clock")
    for hand in ("needle1", "needle2"):
        node = lookup(root, "clock/" + hand)
        if node is None or clock is None:
            continue
        w, h = size_of(clock)
        if [round(v, 2) for v in node.get("position", (0, 0))] != [round(w / 2, 2), round(h / 2, 2)]:
            problem(file, "clock > %s does not stand on the clock's middle" % hand)
    # The towel flies back to where the bowl's towel shows.
    tree = posed(root, timeline, 1070, anims)
    towel1, rest = centre(tree, "bowl/towel1"), DINING_REST["towel"]
    if towel1 and abs(towel1[0] - rest[0]) + abs(towel1[1] - rest[1]) > 4:
        problem(file, "at frame 1070 the bowl's towel lies at %s, not at the towel's rest %s" %
                ([round(v) for v in towel1], list(rest)))
    # Nothing a child picks up already touches its container or place where it rests: the
    # drop would come with the first move.
    for frame, piece, place in ((1820, "cell", "dummyCell"),) + tuple(
            (f, "flower%d" % k, "dummyFlower") for k, f in enumerate((1420, 1520, 1620), 1)) + tuple(
            (f, "item%d" % k, "basket") for k, f in enumerate((70, 170, 270, 370), 1)) + tuple(
            (f, "plate%d" % k, "basket_0") for k, f in enumerate((570, 670, 770, 870), 1)):
        tree = posed(root, timeline, frame, anims)
        (a, pa), (b, pb) = at(tree, piece), at(tree, place)
        if a is not None and b is not None and overlaps(world_box(a, pa), world_box(b, pb)):
            problem(file, "%s touches %s at its pause frame %d" % (piece, place, frame))
    # The cell rests low (its home is the code's): most of it must show above the banner ad.
    node, parents = at(root, "cell")
    if node is not None:
        x0, y0, x1, y1 = world_box(node, parents)
        if y1 - max(y0, 60) < 0.9 * (y1 - y0):
            problem(file, "the cell at its home hides under the banner ad")
    # The close-ups are gone again when the level ends, and the spray bottle's and the brush's
    # rests are out of view.
    end = max(e for _, e in anims.values())
    tree = posed(root, timeline, end, anims)
    for path in ("vaseZoom", "puzzleZoom"):
        node, parents = at(tree, path)
        if node is not None and in_view(node, parents) and scale_of(node)[0] > 0.5:
            problem(file, "%s is still open at the end" % path)
    for path in ("shower", "brush1"):
        node, parents = at(root, path)
        if node is not None and overlaps(world_box(node, parents), SCREEN):
            problem(file, "%s is in view at its rest" % path)


def room_needs(sim, content):
    """What each room's table names, from the game itself: {room number: needs}, and the
    problems the rooms' own checks met. None when the runner cannot tell."""
    try:
        run = subprocess.run([sim, "--room-needs", "--content", content], capture_output=True, text=True,
                             timeout=120)
    except OSError as e:
        print("check_room_content: cannot run the runner %s (%s); build it first, or name it with --sim" %
              (sim, e.strerror), file=sys.stderr)
        return None
    try:
        needs = json.loads(run.stdout)
    except ValueError:
        print("check_room_content: %s --room-needs (status %d) printed no JSON document: %s" %
              (sim, run.returncode, (run.stderr or run.stdout).strip()), file=sys.stderr)
        return None
    return {r["room"]: r for r in needs["rooms"]}, needs["problems"]


def with_needs(table, needs):
    """The room's table with the names the game gives."""
    return dict(table, scene=needs["scene"], panel=needs["panel"], nodes=needs["nodes"],
                particles=needs["particles"], animations=needs["animations"],
                panel_animations=needs["panelAnimations"], pause_frames=needs["pauseFrames"],
                characters={c["node"]: (c["file"], c["animations"]) for c in needs["characters"]},
                timelines={a["node"]: (a["file"], [a["animation"]]) for a in needs["ambient"]})


ROOMS = ((1, KITCHEN, None), (2, BEDROOM, None), (3, BATHROOM, None), (4, DININGROOM, check_diningroom))


def main(argv=None):
    global CONTENT
    parser = argparse.ArgumentParser(description="Checks the rooms' content against the names the game gives.")
    parser.add_argument("--sim", default=SIM, help="the headless runner (default: %(default)s)")
    parser.add_argument("--content", default=CONTENT, help="the content pack (default: %(default)s)")
    args = parser.parse_args(argv)
    CONTENT = args.content
    got = room_needs(args.sim, args.content)
    if got is None:
        return 2
    needs, game_problems = got
    for text in game_problems:
        problems.append("the game's check: %s" % text)
    for number, table, own in ROOMS:
        if number not in needs:
            problems.append("the runner names no room %d" % number)
            continue
        room = with_needs(table, needs[number])
        if not find(room["scene"]):
            problems.append("missing file %s" % room["scene"])
            continue
        check_room(room)
        if own:
            own(room)
    for p in problems:
        print("check_room_content:", p)
    print("check_room_content: %d problem(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
