"""Checks the kitchen's content by reading the files: every node and animation the room asks for
exists, every track keeps its keys inside one animation, no track acts on a held item at its pause
frame, and every picture, particle file and sound the room names is there.

Run from the repository root: python3 tools/check_kitchen_content.py (exit status 1 on a problem)
"""

import json
import os
import sys

CONTENT = "content"
SEARCH = ["", "Armatures", "misc", "scenes", "sounds", "promotion"]
problems = []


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


def walk(node, parents=()):
    yield node, parents
    for child in node.get("children", []):
        yield from walk(child, parents + (node.get("name", ""),))


def names_of(root):
    out = {}
    for node, parents in walk(root):
        out.setdefault(node.get("name", ""), []).append((node, parents))
    return out


def check_timeline(file, timeline, target_names, pauses=None):
    anims = {a["name"]: (a["start"], a["end"]) for a in timeline["animations"]}
    ordered = sorted(anims.items(), key=lambda a: a[1])
    for (n1, (s1, e1)), (n2, (s2, e2)) in zip(ordered, ordered[1:]):
        if s2 < e1:
            problems.append("%s: animations %s and %s overlap" % (file, n1, n2))
    for t in timeline["tracks"]:
        if t["node"] not in target_names:
            problems.append("%s: track names missing node %s" % (file, t["node"]))
        frames = [k["frame"] for k in t["keys"]]
        if frames != sorted(frames) or not frames:
            problems.append("%s: keys of %s not sorted" % (file, t["node"]))
            continue
        first, last = frames[0], frames[-1]
        # The frames a track acts on must be covered by animations (or pause poses) from end to end.
        covered = [r for r in anims.values() if r[1] >= first and r[0] <= last]
        spans = sorted(covered)
        reach = first
        for s, e in spans:
            if s > reach + 10:  # gaps between back-to-back animations are never visited
                break
            reach = max(reach, e)
        if reach < last:
            problems.append("%s: track %s %s keys %s..%s leave the animations" %
                            (file, t["node"], t["property"], first, last))
        for f in frames:
            if not any(s <= f <= e for s, e in anims.values()):
                problems.append("%s: key at %s of %s lies outside every animation" % (file, f, t["node"]))
        for node, frame in (pauses or {}).items():
            if t["node"] == node and first <= frame <= last:
                problems.append("%s: track %s %s acts at its pause frame %s" % (file, node, t["property"], frame))
    return anims


def main():
    room = load("level1.csb")
    nodes = names_of(room["root"])
    required = (["girl", "basket", "basket_0", "basketPart_0", "wiper", "brushDust", "towel", "sponge",
                 "brush1", "hammer", "water", "dust", "dustFridge", "dustCabnet", "door", "crack",
                 "dummyCrack", "wall", "fridge", "hood", "plant", "buttonGrid", "grid", "up", "down",
                 "doneBtn", "selecItem", "bar", "bar1", "btns", "bubblesWater", "dustParticle",
                 "bubblesFridge", "paintStar", "bubblesCabnet"] +
                ["item%d" % k for k in range(1, 5)] + ["fItem%d" % k for k in range(1, 5)] +
                ["handArrow%d" % k for k in range(1, 5)] + ["rect%d" % k for k in range(1, 5)])
    for name in required:
        if name not in nodes:
            problems.append("level1.csb: no node %s" % name)
        elif len(nodes[name]) > 1:
            problems.append("level1.csb: node %s appears %d times" % (name, len(nodes[name])))
    parent_of = {"crack": "door", "up": "grid", "down": "grid", "bar1": "bar"}
    for child, parent in parent_of.items():
        if child in nodes and nodes[child][0][1][-1] != parent:
            problems.append("level1.csb: %s is not a child of %s" % (child, parent))
    for group, count in (("buttonGrid", 4), ("btns", 5)):
        kids = {c.get("name"): c for c in nodes[group][0][0].get("children", [])}
        for k in range(1, count + 1):
            if "btn%d" % k not in kids:
                problems.append("level1.csb: %s has no btn%d" % (group, k))
            elif group == "btns" and not any(c.get("name") == "item" for c in kids["btn%d" % k].get("children", [])):
                problems.append("level1.csb: btns > btn%d has no item" % k)
    bar1 = nodes["bar1"][0][0]
    if bar1.get("anchor") != [0, 0.5] or bar1.get("scale", [1, 1])[0] != 0:
        problems.append("level1.csb: bar1 must have anchor (0, 0.5) and scaleX 0")
    for name in ("bubblesWater", "dustParticle", "bubblesFridge", "paintStar", "bubblesCabnet"):
        if nodes[name][0][0].get("kind") != "particle":
            problems.append("level1.csb: %s is not a particle node" % name)

    pauses = {"item%d" % k: f for k, f in zip(range(1, 5), (70, 170, 270, 370))}
    pauses.update({"fItem%d" % k: f for k, f in zip(range(1, 5), (620, 720, 820, 920))})
    anims = check_timeline("level1.csb", room["timeline"], nodes, pauses)
    wanted = (["basketCome", "basketGo", "fridgeOpen", "baksetCome2", "basketGo2", "doorClose", "hammerDone",
               "btnsCome", "btnsGo1"] + ["itemAni%d" % k for k in range(1, 5)] +
              ["itemMove%d" % k for k in range(1, 5)] + ["fitemAni%d" % k for k in range(1, 5)] +
              ["fitemMove%d" % k for k in range(1, 5)] + ["hammerAni%d" % k for k in range(1, 4)] +
              ["hammerMove%d" % k for k in range(1, 4)])
    for name in wanted:
        if name not in anims:
            problems.append("level1.csb: no animation %s" % name)
    for node, frame in pauses.items():
        ani = ("itemAni" if node.startswith("item") else "fitemAni") + node[-1]
        s, e = anims.get(ani, (0, -1))
        if not s <= frame <= e:
            problems.append("level1.csb: pause frame %d is not inside %s" % (frame, ani))

    panel = load("level1_Btns.csb")
    btns_names = names_of(nodes["btns"][0][0])
    panel_anims = check_timeline("level1_Btns.csb", panel["timeline"], btns_names)
    for name in ["btnsCome"] + ["btnAni%d" % k for k in range(1, 6)]:
        if name not in panel_anims:
            problems.append("level1_Btns.csb: no animation %s" % name)
    for frame in (0, 50):
        if not any(s <= frame <= e for s, e in panel_anims.values()):
            problems.append("level1_Btns.csb: frame %d poses nothing" % frame)

    girl = load("level1_girl.csb")
    girl_anims = check_timeline("level1_girl.csb", girl["timeline"], names_of(nodes["girl"][0][0]))
    for name in ("ani1", "breathing"):
        if name not in girl_anims:
            problems.append("level1_girl.csb: no animation %s" % name)

    for doc_name, doc in (("level1.csb", room),):
        for node, _ in walk(doc["root"]):
            if node.get("picture"):
                need_file(node["picture"], node.get("name", ""))
            if node.get("file"):
                need_file(node["file"], node.get("name", ""))
                if find(node["file"]):
                    need_file(load(node["file"]).get("picture", ""), node["file"])
        for t in doc["timeline"]["tracks"]:
            if t["property"] == "picture":
                for k in t["keys"]:
                    need_file(k["value"], "timeline")
    for c in range(4):
        for n in range(1, 7):
            need_file("level1/item_%d/%d.png" % (c, n), "decoration")
            need_file("level1/item_%d/small/%d.png" % (c, n), "decoration")
    for name in ("moreGames.png", "home.png", "next.png", "camera.png", "hand-XS.png", "black.png"):
        need_file(name, "room frame")
    for name in ("particles/explosion.plist", "particles/moveParticle.plist"):
        need_file(name, "room frame")
        if find(name):
            need_file(load(name).get("picture", ""), name)
    sounds = (["selection", "level1/speaking/start", "level1/speaking/dustBin", "level1/put-in-basket",
               "level1/colour-rubing", "level1/dust-clean", "level1/pieces-move", "level1/press-button",
               "level1/hammer", "completion", "star-particles-2", "camera"] +
              ["expressions/%d" % r for r in range(9)] + ["DressUp/speaking/%d" % m for m in range(1, 6)])
    for name in sounds:
        need_file("sounds/%s.mp3" % name, "sound")

    for p in problems:
        print("check_kitchen_content:", p)
    print("check_kitchen_content: %d problem(s)" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
