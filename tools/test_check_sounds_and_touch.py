# SPDX-License-Identifier: MIT
"""Tests of tools/check_sounds_and_touch.py on a small fixture pack (a scene file and pictures
in a scratch folder) and on made-up loudness figures.

Run from the repository root: python3 -m unittest tools/test_check_sounds_and_touch.py
"""

import json
import os
import shutil
import subprocess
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

    def test_the_music_has_its_own_loudness(self):
        cases = [  # measured, problems expected: the music 8 LU under the voices and effects
            ({"bg.mp3": (-26.0, 32.0), "voice.mp3": (-18.0, 1.0)}, []),
            ({"bg.mp3": (-18.0, 32.0), "voice.mp3": (-18.0, 1.0)}, ["bg.mp3: -18.0 LUFS, outside -26.0"]),
            ({"bg.mp3": (-26.0, 32.0), "voice.mp3": (-26.0, 1.0)}, ["voice.mp3: -26.0 LUFS, outside -18.0"]),
        ]
        for measured, wanted in cases:
            with self.subTest(measured=measured):
                found = check.sound_problems(measured, -18.0, 1.5, "bg.mp3", 30, music_target=-26.0)
                self.assertEqual(len(found), len(wanted), found)
                for text, want in zip(found, wanted):
                    self.assertIn(want, text)


def tone(ms, rate=1000, level=10000):
    """ms of a square wave at `level`, one sample a ms at 1 kHz."""
    return [level if i % 2 else -level for i in range(ms * rate // 1000)]


class MusicSeam(unittest.TestCase):
    def test_quiet_where_the_loop_starts_again(self):
        quiet = [0]  # 60 dB under a peak of 10000 is 10
        cases = [  # samples (1 kHz), ms quiet at the seam
            (tone(100), 0),
            (tone(100) + quiet * 15, 15),  # an encoder's padding at the end
            (quiet * 3 + tone(100) + quiet * 4, 7),  # its delay at the start too
            (tone(100) + [9] * 5, 5),  # under -60 dB counts as quiet
            (tone(100) + [12] * 5, 0),  # a tail above it is still heard
            (quiet * 4 + tone(50) + quiet * 20 + tone(50), 4),  # a rest inside the loop is music
            (quiet * 8, 8),
        ]
        for samples, ms in cases:
            with self.subTest(samples=len(samples), ms=ms):
                self.assertAlmostEqual(check.seam_gap_ms(samples, 1000), ms)

    def test_rate_and_gap(self):
        cases = [  # rate, gap in ms, problems expected (as parts of the messages)
            (44100, 2.0, []),
            (44100, 5.0, []),
            (22050, 2.0, ["bg.mp3: the music is at 22050 Hz, not 44100"]),
            (44100, 15.2, ["bg.mp3: 15.2 ms quiet where the loop starts again, over 5 ms"]),
            (48000, 28.0, ["not 44100", "28.0 ms quiet"]),
            (None, "ffmpeg cannot decode it", ["bg.mp3: ffmpeg cannot decode it"]),
        ]
        for rate, gap, wanted in cases:
            with self.subTest(rate=rate, gap=gap):
                found = check.music_problems("bg.mp3", rate, gap, 44100, 5)
                self.assertEqual(len(found), len(wanted), found)
                for text, want in zip(found, wanted):
                    self.assertIn(want, text)

    @unittest.skipUnless(shutil.which("ffmpeg") and shutil.which("lame") and shutil.which("sox"),
                         "needs ffmpeg, lame and sox")
    def test_lame_padding_is_trimmed_only_without_resampling(self):
        # What tools/sounds.sh relies on: lame writes the LAME tag that lets the decoder trim
        # its delay and padding only when it does not resample.
        scratch = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, scratch)
        wav = os.path.join(scratch, "tone.wav")
        subprocess.run(["sox", "-R", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav,
                        "synth", "2", "sine", "440"], check=True)
        cases = [(["-m", "m", "-b", "64"], 44100, False), (["-m", "m", "-b", "48", "--resample", "22.05"], 22050, True)]
        for options, rate, gap in cases:
            with self.subTest(options=options):
                mp3 = os.path.join(scratch, "tone.mp3")
                subprocess.run(["lame", "--quiet"] + options + [wav, mp3], check=True)
                got_rate, samples = check.decode(mp3)
                self.assertEqual(got_rate, rate)
                self.assertEqual(bool(check.music_problems("tone.mp3", got_rate, check.seam_gap_ms(samples, got_rate),
                                                           got_rate, 5)), gap)


if __name__ == "__main__":
    unittest.main()
