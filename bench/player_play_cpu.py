#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The processor time of the kitchen's play frames in the player.

Plays the desktop player offscreen with `--room 1` from the kitchen's script
(sim/scripts/kitchen.txt): the loading screen, the interstitial placeholder and the big banner
first, then, between two settings dumps, the room's nine tasks as the script plays them, up to
the done button. At each dump it reads the main thread's time on the processor
(/proc/PID/task/PID/schedstat, nanoseconds), so only the frames of the room being played are
counted, never the loading screen's or the ad page's, and the whole process's (a GL driver
draws on threads of its own). Frames run as fast as they are drawn offscreen; each is 1/30 s
of game time. Runs alternate renderers, medians of the runs.

    python3 bench/player_play_cpu.py [--player build/desktop/plumtwiggle] [--runs 5]
                                   [--renderer software,opengl] [--window 960x640]
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

SCRIPT = "sim/scripts/kitchen.txt"
FRAME = 1 / 30  # seconds of game time a frame


def play_part():
    """The script's lines from the first task up to the done button's tap (excluded)."""
    with open(SCRIPT, encoding="ascii") as script:
        lines = script.read().splitlines()
    return lines[lines.index("tap-node btns/btn1"):lines.index("tap-node doneBtn")]


def opening():
    with open(SCRIPT, encoding="ascii") as script:
        lines = script.read().splitlines()
    return lines[:lines.index("tap-node btns/btn1")]


def main_thread_ns(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat", encoding="ascii") as stat:
        return int(stat.read().split()[0])


def process_ns(pid):
    """User and system time of all the process's threads (a GL driver draws on its own)."""
    with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")


def run(player, renderer, window, script):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    if renderer != "software":
        env["SDL_RENDER_DRIVER"] = renderer
    with tempfile.TemporaryDirectory(prefix="pt-frames-") as scratch:
        command = [player, "--mute", "--room", "1", "--window", window, "--writable",
                   os.path.join(scratch, "writable"), "--script", script, "--log", "-"]
        marks, clock = [], []
        with subprocess.Popen(command, env=env, stdout=subprocess.PIPE, text=True) as player_run:
            for line in player_run.stdout:
                event = json.loads(line)
                if event["ev"] == "settings":
                    marks.append((main_thread_ns(player_run.pid), process_ns(player_run.pid)))
                    clock.append(event["t"])
            status = player_run.wait()
    if status != 0 or len(marks) != 2:
        raise RuntimeError(f"the player exited with status {status} after {len(marks)} marks")
    # The log's clock is game time: the frames between the marks.
    return ([later - earlier for earlier, later in zip(marks[0], marks[1])],
            round((clock[1] - clock[0]) / FRAME))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--player", default="build/desktop/plumtwiggle")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--renderer", default="software,opengl")
    parser.add_argument("--window", default="960x640")
    args = parser.parse_args()
    if not os.access(args.player, os.X_OK):
        sys.exit(f"player_frames: no player at {args.player} (build it first)")
    part = play_part()
    frames = 0
    renderers = args.renderer.split(",")
    times = {r: [] for r in renderers}
    whole = {r: [] for r in renderers}
    with tempfile.NamedTemporaryFile("w", prefix="pt-frames-", suffix=".txt") as script:
        script.write("\n".join(opening() + ["dump-settings"] + part + ["dump-settings", ""]))
        script.flush()
        for _ in range(args.runs):
            for renderer in renderers:
                try:
                    (ns, all_threads), frames = run(args.player, renderer, args.window,
                                                    script.name)
                except RuntimeError as error:
                    sys.exit(f"player_frames: {renderer}: {error}")
                times[renderer].append(ns / frames / 1e6)
                whole[renderer].append(all_threads / frames / 1e6)
    for renderer in renderers:
        t = times[renderer]
        print(f"{renderer}, window {args.window}: the kitchen's play, {frames} frames "
              f"({frames * FRAME:.1f} s of game time): {statistics.median(t):.2f} ms of processor time "
              f"a frame on the main thread, median of {len(t)} runs "
              f"({min(t):.2f} to {max(t):.2f}); all threads "
              f"{statistics.median(whole[renderer]):.2f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
