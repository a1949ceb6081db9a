# SPDX-License-Identifier: MIT
"""Tests of tools/check_room_content.py on copies of the demo pack, each damaged in one way: the
check names the damage (a name the room's table needs, taken from the game through the runner,
and the checks of its own on the bathroom) and nothing else.

Run from the repository root after a build (the runner comes from PT_SIM, else
build/sim/plumtwiggle-sim): python3 -m unittest tools/test_check_room_content.py
"""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_room_content as check  # noqa: E402

SIM = os.environ.get("PT_SIM", check.SIM)
PACK = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "content")


def children_of(doc):
    return doc["root"]["children"]


def node_named(doc, name):
    return next(c for c in children_of(doc) if c.get("name") == name)


def without(name):
    def change(doc):
        doc["root"]["children"] = [c for c in children_of(doc) if c.get("name") != name]
    return change


def moved(name, position):
    def change(doc):
        node_named(doc, name)["position"] = position
    return change


def track_added(node, prop, keys):
    def change(doc):
        doc["timeline"]["tracks"].append({"node": node, "property": prop,
                                          "keys": [{"frame": f, "value": v} for f, v in keys]})
    return change


def renamed_animation(name, to):
    def change(doc):
        for a in doc["timeline"]["animations"]:
            if a["name"] == name:
                a["name"] = to
    return change


def animation_starts(name, frame):
    def change(doc):
        for a in doc["timeline"]["animations"]:
            if a["name"] == name:
                a["start"] = frame
    return change


def both(first, then):
    def change(doc):
        first(doc)
        then(doc)
    return change


class RoomContentCheck(unittest.TestCase):
    maxDiff = None

    def setUp(self):
        self.assertTrue(os.access(SIM, os.X_OK), "no runner at %s: build it, or name it with PT_SIM" % SIM)
        self.scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.scratch)
        self.pack = os.path.join(self.scratch, "content")
        shutil.copytree(PACK, self.pack)
        saved = check.CONTENT
        self.addCleanup(setattr, check, "CONTENT", saved)

    def damage(self, file, change):
        path = os.path.join(self.pack, file)
        with open(path) as f:
            doc = json.load(f)
        change(doc)
        with open(path, "w") as f:
            json.dump(doc, f)

    def run_check(self):
        del check.problems[:]
        status = check.main(["--sim", SIM, "--content", self.pack])
        found = list(check.problems)
        del check.problems[:]
        return status, found

    def test_each_damage_is_named(self):
        cases = [  # file, damage, the problems expected (none: the damage does no harm)
            ("scenes/level3.csb", without("dummySink"),
             ['the game\'s check: missing node "room 3 (level3.csb), %s: dummySink" (room 3)' % row
              for row in ("sinkCleaner", "sinkSponge", "sinkRinse")] +
             ["level3.csb: no single node dummySink"]),
            # The character's gesture: a name that only the game's table knows.
            ("scenes/level3_girl2.csb", renamed_animation("ani2", "wave"),
             ['the game\'s check: missing animation "room 3 (level3.csb), character loop: '
              'level3_girl2.csb ani2" (room 3)', "level3_girl2.csb: no animation ani2"]),
            ("scenes/level3.csb", moved("item2", [636, 70]),
             ["level3.csb: item2 reaches below y 80, under the banner ad",
              "level3.csb: item2 lies on the corner buttons"]),
            ("scenes/level3.csb", moved("cleaner", [45.37, 100]),
             ["level3.csb: cleaner is in view at the start"]),
            ("scenes/level3.csb", track_added("cleaner", "position", [(660, [45.37, 126.41]),
                                                                       (690, [45.37, 130])]),
             ["level3.csb: track cleaner position acts at its pause frame 670",
              "level3.csb: cleaner is not at its rest [45.37, 126.41] at frame 670"]),
            # Frames between animations are visited only where the room holds its timeline: a
            # track across the gap between the sink's tool invitations does nothing...
            ("scenes/level3.csb", track_added("towel", "position", [(690, [615, 404]), (720, [615, 404])]),
             []),
            # ... but across the gap that the first item's pause frame falls in, it acts there.
            ("scenes/level3.csb", both(track_added("towel", "position", [(50, [615, 404]), (80, [615, 404])]),
                                       animation_starts("itemAni1", 72)),
             ["level3.csb: track %s position keys %s leave the animations" % (node, keys)
              for node, keys in (("towel", "50..80"), ("basket", "0..450"), ("basketPart", "0..450"))] +
             ["level3.csb: pause frame 70 is not inside itemAni1"]),
        ]
        for file, change, expected in cases:
            with self.subTest(file=file, expected=expected[:1]):
                shutil.rmtree(self.pack)
                shutil.copytree(PACK, self.pack)
                self.damage(file, change)
                status, found = self.run_check()
                self.assertEqual(sorted(found), sorted(expected))
                self.assertEqual(status, 1 if expected else 0)

    def test_a_runner_that_cannot_tell_the_names_stops_the_check(self):
        del check.problems[:]
        self.assertEqual(check.main(["--sim", os.path.join(self.scratch, "nowhere"), "--content", self.pack]), 2)


if __name__ == "__main__":
    unittest.main()
