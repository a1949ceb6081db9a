#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The player's memory over visits of the four rooms.

Plays the desktop player under the offscreen video driver from a script of cycles; a cycle
visits each of the four rooms from the room selection (its interstitial and big banner closed,
its home button back to the selection, whose interstitial and banner are closed again). At
the end of each cycle it reads the player's in-use heap (malloc's, through the heap_probe
helper loaded with LD_PRELOAD) and its resident size, once for each renderer asked for. Prints
the slope of the in-use heap over the cycles after the warm-up (KB a cycle: the median of the
slopes between every two cycles, and the least-squares slope beside it),
the resident sizes and the peak resident size (VmHWM), and whether the goals hold: a slope of
at most 5 KB a cycle, a peak of at most 55 MB on the software renderer and 145 MB on GL.

    python3 bench/player_memory.py [--player build/desktop/plumtwiggle]
                                   [--probe build/bench/libheap_probe.so] [--cycles 25]
                                   [--warm-up 3] [--renderer software,opengl]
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
"""

# Each room's home button (design points), from its room table.
HOMES = {1: (910, 110), 2: (40, 110), 3: (820, 40), 4: (40, 110)}


def visit(room):
    """The selection's button of `room`, the room's interstitial and banner closed, its home
    button, and the selection's interstitial and banner closed again."""
    x, y = HOMES[room]
    return f"""\
tap-node btns/btn{room}
advance 8
tap 908 588
advance 0.6
tap-node cross
advance 2.5
tap {x} {y}
advance 8
tap 908 588
advance 0.6
tap-node cross
advance 3
"""


# The settings dump marks the cycle's end.
CYCLE = "".join(visit(room) for room in HOMES) + "dump-settings\n"
ROOM_LAYERS = ["GamePlaySceneCleaning", "GamePlaySceneCleaning2", "GamePlaySceneCleaning3",
               "GamePlaySceneCleaning4"]

SLOPE_GOAL = 5.0  # KB of in-use heap a cycle, after the warm-up
PEAK_GOALS = {"software": 55.0, "opengl": 145.0}  # MB resident; other GL drivers as opengl


def status_kb(pid, field):
    with open(f"/proc/{pid}/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/{pid}/status")


def heap_sample(ask, answer):
    """The in-use heap in KB at the player's next present."""
    ask.write("?")
    ask.flush()
    in_use, mapped = (int(n) for n in answer.readline().split())
    return (in_use + mapped) / 1024


def median_slope(values):
    """The median of the slopes between every two of `values` (Theil-Sen): a picture of 2.6 MB
    that is held at some cycle ends and not at others, however they fall, moves it by little,
    where it moves the least-squares slope by tens of KB a cycle."""
    slopes = sorted((values[j] - values[i]) / (j - i)
                    for i in range(len(values)) for j in range(i + 1, len(values)))
    middle = len(slopes) // 2
    return slopes[middle] if len(slopes) % 2 else (slopes[middle - 1] + slopes[middle]) / 2


def slope(values):
    """Least-squares slope of `values` over their indices."""
    n = len(values)
    mean_x = (n - 1) / 2
    mean_y = sum(values) / n
    num = sum((i - mean_x) * (v - mean_y) for i, v in enumerate(values))
    den = sum((i - mean_x) ** 2 for i in range(n))
    return num / den


def measure(player, probe, cycles, renderer):
    """Per cycle end: in-use heap in KB and resident size in MB; and the peak resident MB."""
    with tempfile.TemporaryDirectory(prefix="pt-memory-") as scratch:
        script = os.path.join(scratch, "cycles.txt")
        with open(script, "w", encoding="ascii") as out:
            # The last sample is read at the frame after the last dump.
            out.write(TO_SELECTION + CYCLE * cycles + "advance 1\n")
        for fifo in ("ask", "answer"):
            os.mkfifo(os.path.join(scratch, fifo))
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
                   LD_PRELOAD=probe, PT_HEAP_PROBE=scratch)
        if renderer != "software":
            env["SDL_RENDER_DRIVER"] = renderer
        # The cycle's taps close the ad placeholders and the demo feed's big banner, so the
        # player shows them: the most the player holds.
        command = [player, "--mute", "--writable", os.path.join(scratch, "writable"),
                   "--script", script, "--log", "-", "--ad-placeholders", "--demo-feed"]
        heap, resident, scenes = [], [], []
        peak = 0
        with subprocess.Popen(command, env=env, stdout=subprocess.PIPE, text=True) as run:
            with open(os.path.join(scratch, "ask"), "w", encoding="ascii") as ask, \
                    open(os.path.join(scratch, "answer"), encoding="ascii") as answer:
                for line in run.stdout:
                    event = json.loads(line)
                    if event["ev"] == "settings":
                        heap.append(heap_sample(ask, answer))
                        resident.append(status_kb(run.pid, "VmRSS") / 1024)
                        peak = status_kb(run.pid, "VmHWM") / 1024
                    elif event["ev"] == "scene" and event["phase"] == "entered":
                        scenes.append(event["layer"])
            status = run.wait()
    if status != 0:
        raise RuntimeError(f"the player exited with status {status}")
    for layer in ROOM_LAYERS:
        if scenes.count(layer) != cycles:
            raise RuntimeError(f"{scenes.count(layer)} of {cycles} cycles reached {layer}")
    if len(heap) != cycles:
        raise RuntimeError(f"{len(heap)} of {cycles} cycle ends seen")
    return heap, resident, peak


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--player", default="build/desktop/plumtwiggle")
    parser.add_argument("--probe", default="build/bench/libheap_probe.so")
    parser.add_argument("--cycles", type=int, default=25,
                        help="cycles of the four rooms (default 25: 100 room visits)")
    parser.add_argument("--warm-up", type=int, default=3,
                        help="cycles left out of the slope (default 3)")
    parser.add_argument("--renderer", default="software,opengl",
                        help="SDL render drivers, comma-separated (default software,opengl)")
    parser.add_argument("--series", action="store_true",
                        help="also print each cycle's in-use heap (KB) and resident size (MB)")
    args = parser.parse_args()
    if not os.access(args.player, os.X_OK):
        sys.exit(f"player_memory: no player at {args.player} (build it first)")
    if not os.path.isfile(args.probe):
        sys.exit(f"player_memory: no heap probe at {args.probe} (build it first)")
    if not 0 <= args.warm_up < args.cycles - 2:
        sys.exit("player_memory: --warm-up must leave at least three cycles")
    probe = os.path.abspath(args.probe)
    met = True
    for renderer in args.renderer.split(","):
        try:
            heap, resident, peak = measure(args.player, probe, args.cycles, renderer)
        except RuntimeError as error:
            sys.exit(f"player_memory: {renderer}: {error}")
        per_cycle = median_slope(heap[args.warm_up:])
        least_squares = slope(heap[args.warm_up:])
        peak_goal = PEAK_GOALS.get(renderer, PEAK_GOALS["opengl"])
        print(f"{renderer}: {args.cycles} cycles of the four rooms; in-use heap after cycle 1: "
              f"{heap[0] / 1024:.1f} MB, after cycle {args.cycles}: {heap[-1] / 1024:.1f} MB, "
              f"slope after cycle {args.warm_up} {per_cycle:+.2f} KB a cycle "
              f"(goal <= {SLOPE_GOAL:g}; least squares {least_squares:+.1f}); resident after cycle 1: {resident[0]:.1f} MB, "
              f"after cycle {args.cycles}: {resident[-1]:.1f} MB, peak {peak:.1f} MB "
              f"(goal <= {peak_goal:g} MB)")
        if args.series:
            print("  heap KB: " + " ".join(f"{h:.0f}" for h in heap))
            print("  resident MB: " + " ".join(f"{r:.1f}" for r in resident))
        met = met and per_cycle <= SLOPE_GOAL and peak <= peak_goal
    print("goals met" if met else "goals missed")
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
