#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The player's worst frames, room by room and renderer by renderer.

Plays each room's runner script (sim/scripts/<room>.txt, with the --room its "# options:" line
names) in the desktop player under the offscreen video driver, once for each renderer asked
for, with --frame-times, and prints per room and renderer the worst frame, the game time it
ended at, the 99th percentile, the median and how many frames passed the goal. Runs repeat
`--runs` times; the worst frame's figure is then the median of the runs' worsts, with their
range. Goal: every frame within 33 ms (one frame at 30 a second). The first frame, the start,
is left out: bench/player_start_bench measures it.

    python3 bench/player_frames.py [--player build/desktop/plumtwiggle]
                                   [--rooms kitchen,bedroom,bathroom,diningroom]
                                   [--renderer software,opengl] [--runs 3] [--all]

--player may be given more than once (say a build before and after a change): the runs then
alternate between them, and each line names its player.
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

GOAL_MS = 33.0
ROOMS = ["kitchen", "bedroom", "bathroom", "diningroom"]
HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def script_room(script):
    with open(script, encoding="utf-8") as text:
        for line in text:
            found = re.match(r"#\s*options:.*--room\s+(\d+)", line)
            if found:
                return found.group(1)
    return None


def play(player, room, renderer, workdir):
    script = os.path.join(SOURCE, "sim", "scripts", room + ".txt")
    times = os.path.join(workdir, "frames.jsonl")
    writable = tempfile.mkdtemp(prefix="writable-", dir=workdir)
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    env.pop("SDL_RENDER_DRIVER", None)
    if renderer != "software":
        env["SDL_RENDER_DRIVER"] = renderer
    # The photo goes to a pictures folder of the run's own.
    env["XDG_PICTURES_DIR"] = writable
    args = [player, "--mute", "--script", script, "--writable", writable,
            "--content", os.path.join(SOURCE, "content"), "--frame-times", times]
    number = script_room(script)
    if number:
        args += ["--room", number]
    done = subprocess.run(args, env=env, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{player} on {room} ({renderer}) failed with status {done.returncode}:\n"
                 f"{done.stderr}")
    frames = []
    with open(times, encoding="ascii") as lines:
        for line in lines:
            frame = json.loads(line)
            frames.append((frame["ms"], frame["t"]))
    # The first frame is the start (the window's renderer warming up, the launch's screen
    # decoded): player_start_bench's, not a hitch in play.
    frames = frames[1:]
    if not frames:
        sys.exit(f"{player} on {room} ({renderer}) wrote no frame times into {times}")
    return frames


def percentile(sorted_values, fraction):
    return sorted_values[min(len(sorted_values) - 1, int(fraction * len(sorted_values)))]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--player", action="append",
                        help="the player to run (default build/desktop/plumtwiggle)")
    parser.add_argument("--rooms", default=",".join(ROOMS))
    parser.add_argument("--renderer", default="software,opengl")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--all", action="store_true",
                        help="also list each run's six worst frames with their game times")
    options = parser.parse_args()
    players = options.player or [os.path.join(SOURCE, "build", "desktop", "plumtwiggle")]
    rooms = [r for r in options.rooms.split(",") if r]
    renderers = [r for r in options.renderer.split(",") if r]
    try:
        load = os.getloadavg()[0]
    except OSError:
        load = float("nan")
    print(f"load {load:.1f}; goal: every frame within {GOAL_MS:g} ms; {options.runs} runs each")
    failed = False
    with tempfile.TemporaryDirectory(prefix="player-frames-") as workdir:
        for room in rooms:
            for renderer in renderers:
                results = {player: [] for player in players}
                for _ in range(options.runs):
                    for player in players:  # alternated, so the machine's load hits both
                        results[player].append(play(player, room, renderer, workdir))
                for player, runs in results.items():
                    worsts = [max(run) for run in runs]
                    worst_ms = statistics.median(w[0] for w in worsts)
                    all_ms = sorted(ms for run in runs for ms, _ in run)
                    over = sum(1 for run in runs for ms, _ in run if ms > GOAL_MS) / len(runs)
                    where = max(worsts)[1]
                    name = f" {player}" if len(players) > 1 else ""
                    print(f"{room:10} {renderer:8} worst {worst_ms:6.1f} ms "
                          f"({min(w[0] for w in worsts):.1f} to {max(w[0] for w in worsts):.1f},"
                          f" at t={where:.2f} s)  p99 {percentile(all_ms, 0.99):5.1f}  median "
                          f"{statistics.median(all_ms):5.1f}  over the goal {over:.1f} a run"
                          f"{name}")
                    if options.all:
                        for run in runs:
                            print("    worst:", ", ".join(f"{ms:.1f} ms at t={t:.2f}"
                                                          for ms, t in sorted(run)[-6:][::-1]))
                    failed |= worst_ms > GOAL_MS
    print("goal met" if not failed else "goal missed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
