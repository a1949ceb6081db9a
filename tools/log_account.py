# SPDX-License-Identifier: MIT
"""A short account of a game from its runner log (JSON Lines, docs/runner.md).

Says which screens the game entered, what was done in each room and where the whole log is,
in a few lines a person reads instead of the log itself:
    python3 tools/log_account.py [--script FILE] LOG
"""

import argparse
import json
import sys

# The screens' own names in the log, as a player calls them.
SCREENS = {
    "Policy": "the first-run notice",
    "Splash": "the splash",
    "MainMenu": "the main menu",
    "GamePlayScenceSelection": "the room selection",
    "GamePlaySceneCleaning": "the kitchen",
    "GamePlaySceneCleaning2": "the bedroom",
    "GamePlaySceneCleaning3": "the bathroom",
    "GamePlaySceneCleaning4": "the dining room",
}
ROOMS = ("the kitchen", "the bedroom", "the bathroom", "the dining room")
# The chime the game plays each time a job in a room is done, the level-up popup's sound and
# the camera's.
DONE = "sounds/completion.mp3"
LEVEL_UP = "sounds/congratulation.mp3"
CAMERA = "sounds/camera.mp3"


def account(lines, script, log_name):
    screens = []   # in the order entered
    rooms = {}     # room -> [jobs done, level-up reached]
    photos = 0
    end = 0.0
    screen = None
    for number, line in enumerate(lines, 1):
        try:
            event = json.loads(line)
        except json.JSONDecodeError as error:
            raise ValueError(f"{log_name}:{number}: not a log line ({error.msg})") from None
        end = max(end, event.get("t", 0.0))
        kind = event.get("ev")
        if kind == "scene" and event.get("phase") == "entered":
            screen = SCREENS.get(event.get("layer"), event.get("layer"))
            screens.append(screen)
        elif kind == "effect" and event.get("op") == "play" and screen in ROOMS:
            sound = event.get("file")
            done = rooms.setdefault(screen, [0, False])
            if sound == DONE:
                done[0] += 1
            elif sound == LEVEL_UP:
                done[1] = True
            elif sound == CAMERA:
                photos += 1
    told = [f"The game, played headless from {script}: {end:.0f} s of game time."]
    told.append("Screens entered: " + (", ".join(screens) if screens else "none") + ".")
    for room, (jobs, level_up) in rooms.items():
        told.append(f"{room[0].upper()}{room[1:]}: {jobs} jobs done"
                    + (", then the level-up popup." if level_up else ", not finished."))
    if photos:
        told.append(f"Photos taken: {photos}.")
    told.append(f"The whole log: {log_name}")
    return told


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", default="the script")
    parser.add_argument("log")
    args = parser.parse_args()
    try:
        with open(args.log, encoding="utf-8") as log:
            told = account(log, args.script, args.log)
    except (OSError, ValueError) as error:
        sys.exit(f"log_account: {error}")
    print("\n".join(told))


if __name__ == "__main__":
    main()
