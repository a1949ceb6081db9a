"""Tests of tools/check_sounds_and_touch.py on a small fixture pack (a scene file and pictures
in a scratch folder) and on made-up loudness figures.

Run from the repository root: python3 -m unittest tools/test_check_sounds_and_touch.py
"""

import json
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from draw import Canvas  # noqa: E402
import check_room_content  # noqa: E402
import check_sounds_and_touch as check  # noqa: E402


def sprite(name, picture, position, **extra):
    return dict({"name": name, "kind": "sprite", "picture": picture, "position": position}, **extra)


class TouchSizes(unittest.TestCase):
    def setUp(self):
        self.pack = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.pack)
        for name, w, h in (("narrow", 40, 80), ("wide", 80, 80), ("exact", 60, 60), ("big", 64, 64)):
            Canvas(w, h).save(os.path.join(self.pack, name + ".png"))
        os.makedirs(os.path.join(self.pack, "scenes"))
        root = {"name": "room", "children": [
            sprite("narrow", "narrow.png", [100, 300]),
            sprite("wide", "wide.png", [300, 300]),
            sprite("halved", "wide.png", [500, 300], scale=0.5),
            sprite("panel", "wide.png", [700, 300], scale=2, children=[sprite("inside", "exact.png", [40, 40])]),
            sprite("left", "wide.png", [100, 500]), sprite("right", "wide.png", [170, 500]),
            sprite("top", "exact.png", [400, 560]), sprite("under", "exact.png", [400, 500]),
        ]}
        with open(os.path.join(self.pack, "scenes", "room.csb"), "w") as f:
            json.dump({"root": root}, f)
        saved = check_room_content.CONTENT
        check_room_content.CONTENT = self.pack
        self.addCleanup(setattr, check_room_content, "CONTENT", saved)

    def test_sizes_of_picked_things(self):
        cases = [  # path, too small
            ("narrow", True), ("wide", False), ("halved", True), ("panel/inside", False), ("missing", True)]
        for path, small in cases:
            with self.subTest(path=path):
                found = check.touch_problems({"room.csb": [path]}, {}, {})
                self.assertEqual(bool(found), small, found)
                if small and path != "missing":
                    self.assertIn("under %d on its short side" % check.TOUCH_SIDE, found[0])

    def test_neighbours_overlap_but_do_not_touch(self):
        cases = [  # group, overlapping pairs
            (["left", "right"], [("left", "right")]),
            (["top", "under"], []),  # their boxes meet at y 530 and no more
            (["left", "wide", "top"], []),
        ]
        for group, pairs in cases:
            with self.subTest(group=group):
                found = check.touch_problems({}, {}, {"room.csb": [group]})
                self.assertEqual(found, ["room.csb: the boxes of %s and %s overlap" % p for p in pairs])

    def test_pictures_the_code_places(self):
        cases = [  # pictures at (x, y, scale), problems expected
            ([("exact.png", 910, 110, 1), ("exact.png", 910, 170, 1)], 0),
            ([("big.png", 910, 110, 1), ("big.png", 910, 170, 1)], 1),  # 4 points of overlap
            ([("big.png", 50, 50, 0.9)], 1),  # 57.6 points
            ([("narrow.png", 50, 50, 1), ("wide.png", 500, 50, 1)], 1),
        ]
        for pictures, problems in cases:
            with self.subTest(pictures=pictures):
                found = check.touch_problems({}, {"screen": pictures}, {})
                self.assertEqual(len(found), problems, found)


class Loudness(unittest.TestCase):
    def test_window_and_music_length(self):
        cases = [  # measured, problems expected (as parts of the messages)
            ({"bg.mp3": (-18.0, 32.0), "pop.mp3": (-19.4, 0.3)}, []),
            ({"bg.mp3": (-18.0, 32.0), "chime.mp3": (-16.4, 1.0)}, ["chime.mp3: -16.4 LUFS, outside"]),
            ({"bg.mp3": (-18.0, 32.0), "voice.mp3": (-19.6, 1.0)}, ["voice.mp3: -19.6 LUFS, outside"]),
            ({"bg.mp3": (-18.0, 8.0)}, ["bg.mp3: the music loop is 8.0 s, under 30 s"]),
            ({"bg.mp3": (None, "loudness: silent")}, ["bg.mp3: loudness: silent"]),
            ({"pop.mp3": (-18.0, 0.3)}, ["bg.mp3: no music loop"]),
        ]
        for measured, wanted in cases:
            with self.subTest(measured=measured):
                found = check.sound_problems(measured, -18.0, 1.5, "bg.mp3", 30)
                self.assertEqual(len(found), len(wanted), found)
                for text, want in zip(found, wanted):
                    self.assertIn(want, text)


if __name__ == "__main__":
    unittest.main()
