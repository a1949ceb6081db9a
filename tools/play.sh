#!/bin/sh
# SPDX-License-Identifier: MIT
# The README's play command: the game in its window. Where there is no display (neither
# DISPLAY nor WAYLAND_DISPLAY, or SDL cannot open a video device) it says so in one line and
# plays the whole game headless instead, told in a few lines, the log kept in a file.
# Run from the repository root after a build:
#   sh tools/play.sh [PLAYER OPTIONS]
# PT_BUILD_DIR names another build folder (default: build), PT_PLAY_LOG another file for the
# headless game's log (default: headless-game.jsonl in the build folder).
set -u

build=${PT_BUILD_DIR:-build}
player="$build/desktop/plumtwiggle"
runner="$build/sim/plumtwiggle-sim"
script=sim/scripts/wholegame.txt
log=${PT_PLAY_LOG:-$build/headless-game.jsonl}

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
    # The player prints nothing in normal play; only its no-display message is put in a line.
    errors=$(mktemp)
    "$player" "$@" 2>"$errors"
    status=$?
    if [ "$status" -ne 4 ]; then
        cat "$errors" >&2
        rm -f "$errors"
        exit "$status"
    fi
    rm -f "$errors"
    why="SDL cannot open a video device"
else
    why="neither DISPLAY nor WAYLAND_DISPLAY is set"
fi

echo "plumtwiggle: no display to play on ($why); playing the whole game headless instead"
"$runner" --strict --script "$script" --log "$log"
status=$?
if [ "$status" -ne 0 ]; then
    echo "plumtwiggle: the headless game stopped with status $status (its log: $log)" >&2
    exit "$status"
fi
python3 tools/log_account.py --script "$script" "$log"
