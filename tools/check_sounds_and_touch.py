# SPDX-License-Identifier: MIT
"""Checks what a small hand and an ear meet in the content pack: every sound plays at the pack's
loudness (tools/sounds.sh's LOUDNESS, the music loop its MUSIC_LOUDNESS, within LOUDNESS_WINDOW,
measured by tools/loudness.sh), the music loop is long enough not to wear, is at MUSIC_RATE and
meets its start without a gap (at most MAX_SEAM_GAP_MS quiet where it starts again, as the
decoder plays it), everything a child picks up or presses is at least
TOUCH_SIDE design points on its short side (tools/art.py), and the boxes of the buttons that
stand side by side on one screen do not overlap.

Run from the repository root: python3 tools/check_sounds_and_touch.py (exit status 1 on a problem)
"""

import array
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from art import TOUCH_SIDE  # noqa: E402
from check_room_content import CONTENT, find, load, lookup, overlaps, picture_size, world_box  # noqa: E402

LOUDNESS_WINDOW = 1.5  # LU either side
MUSIC = "bg.mp3"
MUSIC_SECONDS = 30
MUSIC_RATE = 44100  # the player's own rate: no resampling on the way out
# Where the loop starts again, how long it may stay quieter than SEAM_QUIET_DB under its peak:
# the last note's own fade. An encoder's padding left in made 15 ms of it (28 ms under -50 dBFS
# as the player played it).
MAX_SEAM_GAP_MS = 5
SEAM_QUIET_DB = 60

# Scene file: the nodes (paths from the root) a child picks up or presses.
PICKED = {
    "level1.csb": ["item%d" % k for k in range(1, 5)] + ["fItem%d" % k for k in range(1, 5)] +
                  ["brush1", "grid/up", "grid/down", "doneBtn"] + ["btns/btn%d" % k for k in range(1, 6)] +
                  ["buttonGrid/btn%d" % k for k in range(1, 5)],
    "level2.csb": ["item%d" % k for k in range(1, 5)] + ["cloth%d" % k for k in range(1, 5)] +
                  ["toy%d" % k for k in range(1, 5)] + ["pencil%d" % k for k in range(1, 4)] +
                  ["brush1", "doneBtn"] + ["grid_Pillow/pillow%d" % k for k in range(1, 7)] +
                  ["btns/btn%d" % k for k in range(1, 6)],
    "level3.csb": ["item%d" % k for k in range(1, 5)] + ["brush1", "cleaner", "sponge2", "brush", "grid/up",
                                                         "grid/down", "doneBtn"] +
                  ["btns/btn%d" % k for k in range(1, 6)] + ["buttonGrid/btn%d" % k for k in range(1, 4)],
    "level4.csb": ["item%d" % k for k in range(1, 5)] + ["plate%d" % k for k in range(1, 5)] +
                  ["bowl/towel1", "brush1"] + ["btns/btn%d" % k for k in range(1, 6)],
    "mainMenu.csb": ["playBtn", "moreFun", "privacybtn", "rateusbtn", "title"],
    "rateusland.csb": ["yes", "no"],
    "levelUpMenu.csb": ["home", "replay", "next"],
    "exitMenu.csb": ["text/yes", "text/no"],
    "mainAd.csb": ["ad/cross", "privacyBtn"],
    "BigBannerland.csb": ["cross"],
    "moreappPromotionland.csb": ["crossbtn", "nextbtn", "backbtn"],
}

# Pictures the game's code puts up itself, at the points and scales it gives (x, y, scale), by
# screen: the rooms' corner buttons and sound button, the cookie notice's OK button, the privacy
# popup's cross. The sound button, pressed anywhere, also stands on the menu.
SOUND = "misc/soundOn.png"
CODE_PLACED = {
    "kitchen": [("misc/moreGames.png", 910, 40, 1), ("misc/home.png", 910, 110, 1), (SOUND, 910, 170, 1),
                ("misc/next.png", 910, 230, 1)],
    "bedroom": [("misc/moreGames.png", 40, 40, 1), ("misc/home.png", 40, 110, 1), (SOUND, 40, 170, 1),
                ("misc/next.png", 40, 230, 1)],
    "bathroom": [("misc/moreGames.png", 40, 40, 1), ("misc/home.png", 820, 40, 1), (SOUND, 760, 40, 1),
                 ("misc/next.png", 700, 40, 1)],
    "dining room": [("misc/moreGames.png", 40, 40, 1), ("misc/home.png", 40, 110, 1), (SOUND, 40, 180, 1),
                    ("misc/camera.png", 40, 250, 1)],
    "main menu": [(SOUND, 50, 40, 1), ("privecypolicy/okbtn.png", 891.96, 74.31, 1)],
    "privacy popup": [("privecypolicy/cross.png", 926.2, 45.63, 0.72)],
}

# Buttons shown side by side, by scene file, in groups shown together: no two boxes of a
# group may overlap.
PANEL = ["btns/btn%d" % k for k in range(1, 6)]
NEIGHBOURS = {
    "mainMenu.csb": [["playBtn", "moreFun", "privacybtn", "rateusbtn", "title"]],
    "rateusland.csb": [["yes", "no"]],
    "levelUpMenu.csb": [["home", "replay", "next"]],
    "exitMenu.csb": [["text/yes", "text/no"]],
    "moreappPromotionland.csb": [["crossbtn", "nextbtn", "backbtn"]],
    "level1.csb": [PANEL, ["grid/up", "grid/down", "doneBtn"] + ["buttonGrid/btn%d" % k for k in range(1, 5)]],
    "level2.csb": [PANEL, ["grid_Pillow/pillow%d" % k for k in range(1, 7)]],
    "level3.csb": [PANEL, ["grid/up", "grid/down", "doneBtn"] + ["buttonGrid/btn%d" % k for k in range(1, 4)]],
    "level4.csb": [PANEL],
}


def short_side(box):
    return min(box[2] - box[0], box[3] - box[1])


def placed_box(picture, x, y, scale):
    w, h = picture_size(picture)
    return (x - w * scale / 2, y - h * scale / 2, x + w * scale / 2, y + h * scale / 2)


def node_box(root, path):
    """The node's box in design points and the node, or (None, None) when it is not there."""
    node = lookup(root, path)
    if node is None:
        return None, None
    parts = path.split("/")
    parents = tuple([root] + [lookup(root, "/".join(parts[:i])) for i in range(1, len(parts))])
    return world_box(node, parents), node


def touch_problems(picked, code_placed, neighbours):
    """Every touch box too small or overlapping its neighbour, as messages."""
    found = []
    for file, paths in sorted(picked.items()):
        root = load(file)["root"]
        for path in paths:
            box, node = node_box(root, path)
            if box is None:
                found.append("%s: no single node %s" % (file, path))
            elif short_side(box) < TOUCH_SIDE:
                found.append("%s: %s is %.0f x %.0f points, under %d on its short side" %
                             (file, path, box[2] - box[0], box[3] - box[1], TOUCH_SIDE))
    for screen, pictures in sorted(code_placed.items()):
        boxes = [(p, placed_box(p, x, y, s)) for p, x, y, s in pictures]
        for picture, box in boxes:
            if short_side(box) < TOUCH_SIDE:
                found.append("%s: %s is %.0f x %.0f points, under %d on its short side" %
                             (screen, picture, box[2] - box[0], box[3] - box[1], TOUCH_SIDE))
        found += overlap_problems(screen, boxes)
    for file, groups in sorted(neighbours.items()):
        root = load(file)["root"]
        for paths in groups:
            boxes = [(path, node_box(root, path)[0]) for path in paths]
            found += overlap_problems(file, [(p, b) for p, b in boxes if b is not None and short_side(b) > 0])
    return found


def overlap_problems(where, boxes):
    found = []
    for i, (a, box_a) in enumerate(boxes):
        for b, box_b in boxes[i + 1:]:
            if overlaps(box_a, box_b):
                found.append("%s: the boxes of %s and %s overlap" % (where, a, b))
    return found


def pack_loudness(name="LOUDNESS"):
    """LOUDNESS (or MUSIC_LOUDNESS) as tools/sounds.sh sets it."""
    with open(os.path.join(os.path.dirname(__file__), "sounds.sh")) as f:
        match = re.search(r"^%s=(-?[0-9.]+)$" % name, f.read(), re.M)
    if not match:
        raise SystemExit("check_sounds_and_touch: tools/sounds.sh sets no %s=" % name)
    return float(match.group(1))


def measure(path):
    """(loudness in LUFS, seconds) of a sound file, or (None, message)."""
    here = os.path.dirname(__file__)
    run = subprocess.run(["sh", os.path.join(here, "loudness.sh"), path], capture_output=True, text=True)
    if run.returncode:
        return None, run.stderr.strip()
    length = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                            capture_output=True, text=True)
    return float(run.stdout), float(length.stdout or 0)


def seam_gap_ms(samples, rate, quiet_db=SEAM_QUIET_DB):
    """How long the loop stays quieter than quiet_db under its peak where it meets its start:
    its last quiet samples and its first, in ms."""
    peak = max((abs(x) for x in samples), default=0)
    if peak == 0:
        return len(samples) * 1000.0 / rate
    quiet = peak * 10 ** (-quiet_db / 20.0)
    lead = next((i for i, x in enumerate(samples) if abs(x) > quiet), len(samples))
    trail = next((i for i, x in enumerate(reversed(samples)) if abs(x) > quiet), len(samples))
    return min(lead + trail, len(samples)) * 1000.0 / rate


def decode(path):
    """(rate, samples) of a sound file decoded by ffmpeg, mono 16 bit, or (None, message). ffmpeg
    trims the encoder's delay and padding by the LAME tag as the player's decoder (mpg123) does."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=sample_rate", "-of", "default=nw=1:nk=1", path], capture_output=True, text=True)
    if probe.returncode or not probe.stdout.strip():
        return None, "ffprobe found no sound: %s" % probe.stderr.strip()
    run = subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-"],
                         capture_output=True)
    if run.returncode:
        return None, "ffmpeg cannot decode it: %s" % run.stderr.decode(errors="replace").strip()
    samples = array.array("h")
    samples.frombytes(run.stdout[:len(run.stdout) // 2 * 2])
    if sys.byteorder == "big":
        samples.byteswap()
    return int(probe.stdout.strip()), samples


def music_problems(name, rate, gap_ms, want_rate=MUSIC_RATE, max_gap_ms=MAX_SEAM_GAP_MS):
    """rate in Hz (None: gap_ms is why it could not be decoded), gap_ms at the loop's seam."""
    if rate is None:
        return ["%s: %s" % (name, gap_ms)]
    found = []
    if rate != want_rate:
        found.append("%s: the music is at %d Hz, not %d" % (name, rate, want_rate))
    if gap_ms > max_gap_ms:
        found.append("%s: %.1f ms quiet where the loop starts again, over %d ms" % (name, gap_ms, max_gap_ms))
    return found


def sound_problems(measured, target, window, music, music_seconds, music_target=None):
    """measured: {file: (loudness, seconds) or (None, message)}; the music is levelled to
    music_target (target unless told)."""
    found = []
    for name, (loudness, seconds) in sorted(measured.items()):
        want = music_target if name == music and music_target is not None else target
        if loudness is None:
            found.append("%s: %s" % (name, seconds))
        elif abs(loudness - want) > window:
            found.append("%s: %.1f LUFS, outside %.1f +- %.1f" % (name, loudness, want, window))
        if name == music and loudness is not None and seconds < music_seconds:
            found.append("%s: the music loop is %.1f s, under %d s" % (name, seconds, music_seconds))
    if music not in measured:
        found.append("%s: no music loop" % music)
    return found


def main():
    found = touch_problems(PICKED, CODE_PLACED, NEIGHBOURS)
    for picture in {p for pictures in CODE_PLACED.values() for p, *_ in pictures}:
        if not find(picture):
            found.append("missing file %s" % picture)
    sounds = sorted(os.path.relpath(os.path.join(d, f), CONTENT)
                    for d, _, files in os.walk(CONTENT) for f in files if f.endswith(".mp3"))
    measured = {name: measure(os.path.join(CONTENT, name)) for name in sounds}
    found += sound_problems(measured, pack_loudness(), LOUDNESS_WINDOW, MUSIC, MUSIC_SECONDS,
                            pack_loudness("MUSIC_LOUDNESS"))
    if MUSIC in measured:
        rate, samples = decode(os.path.join(CONTENT, MUSIC))
        found += music_problems(MUSIC, rate, seam_gap_ms(samples, rate) if rate else samples)
    for p in found:
        print("check_sounds_and_touch:", p)
    print("check_sounds_and_touch: %d sounds measured, %d problem(s)" % (len(measured), len(found)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
