#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The player's memory over room switches.

Plays the desktop player under the offscreen video driver from a script of cycles (the room
selection, the kitchen, the kitchen's home button back to the selection) and reads the
player's resident size from /proc after each cycle, once for each renderer asked for. Prints
the size after the first cycles and at the end, the growth after the warm-up cycles, the peak,
and whether the goals hold (growth under 1 %, peak under 150 MB).

    python3 bench/player_memory.py [--player build/desktop/plumtwiggle] [--cycles 100]
                                   [--warm-up 5] [--renderer software,opengl]
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile

# From a first launch to the room selection with its banner closed.
TO_SELECTION = """\
advance 7.5
tap-node playBtn
advance 9.5
tap 908 588
advance 0.6
tap-node cross
advance 3
dump-settings
"""

# The selection's kitchen button, the kitchen's interstitial (the stand-in's placeholder) and
# banner closed, its home button, and the selection's interstitial and banner closed again; the
# settings dump marks the cycle's end.
CYCLE = """\
tap-node btns/btn1
advance 8
tap 908 588
advance 0.6
tap-node cross
advance 2.5
tap 910 110
advance 8
tap 908 588
advance 0.6
tap-node cross
advance 3
dump-settings
"""

GROWTH_GOAL = 1.0  # per cent, after the warm-up
PEAK_GOAL = 150.0  # MB


def status_kb(pid, field):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/{pid}/status")


def measure(player, cycles, renderer):
    """Resident sizes in MB after each cycle (index 0: at the selection) and the peak."""
    with tempfile.TemporaryDirectory(prefix="pt-memory-") as scratch:
        script = os.path.join(scratch, "cycles.txt")
        with open(script, "w", encoding="ascii") as out:
            out.write(TO_SELECTION + CYCLE * cycles)
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        if renderer != "software":
            env["SDL_RENDER_DRIVER"] = renderer
        command = [player, "--mute", "--writable", os.path.join(scratch, "writable"),
                   "--script", script, "--log", "-"]
        sizes, scenes = [], []
        with subprocess.Popen(command, env=env, stdout=subprocess.PIPE, text=True) as run:
            peak = 0
            for line in run.stdout:
                event = json.loads(line)
                if event["ev"] == "settings":
                    sizes.append(status_kb(run.pid, "VmRSS") / 1024)
                    peak = status_kb(run.pid, "VmHWM") / 1024
                elif event["ev"] == "scene" and event["phase"] == "entered":
                    scenes.append(event["layer"])
            status = run.wait()
    if status != 0:
        raise RuntimeError(f"the player exited with status {status}")
    rooms = scenes.count("GamePlaySceneCleaning")
    if rooms != cycles or len(sizes) != cycles + 1:
        raise RuntimeError(f"{rooms} of {cycles} cycles reached the kitchen "
                           f"({len(sizes)} cycle ends seen)")
    return sizes, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--player", default="build/desktop/plumtwiggle")
    parser.add_argument("--cycles", type=int, default=100)
    parser.add_argument("--warm-up", type=int, default=5,
                        help="cycles left out of the growth (default 5)")
    parser.add_argument("--renderer", default="software,opengl",
                        help="SDL render drivers, comma-separated (default software,opengl)")
    args = parser.parse_args()
    if not os.access(args.player, os.X_OK):
        sys.exit(f"player_memory: no player at {args.player} (build it first)")
    if not 0 <= args.warm_up < args.cycles:
        sys.exit("player_memory: --warm-up must be below --cycles")
    met = True
    for renderer in args.renderer.split(","):
        try:
            sizes, peak = measure(args.player, args.cycles, renderer)
        except RuntimeError as error:
            sys.exit(f"player_memory: {renderer}: {error}")
        warm = sizes[args.warm_up]
        growth = (sizes[-1] - warm) / warm * 100
        firsts = ", ".join(f"{s:.1f}" for s in sizes[:4])
        print(f"{renderer}: {args.cycles} cycles; MB at the selection, then after cycles 1-3: "
              f"{firsts}; after cycle {args.warm_up}: {warm:.1f}; after cycle {args.cycles}: "
              f"{sizes[-1]:.1f}; growth {growth:+.2f} % (goal < {GROWTH_GOAL:g} %); "
              f"peak {peak:.1f} MB (goal < {PEAK_GOAL:g} MB)")
        met = met and growth < GROWTH_GOAL and peak < PEAK_GOAL
    print("goals met" if met else "goals missed")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
