#!/bin/sh
# SPDX-License-Identifier: MIT
# Saves a screenshot of each built screen into docs/screenshots/, with the player's own
# --screenshot-after under the offscreen video driver (no display needed), with the player's
# defaults (no ads, no promotion feed) in a 960 x 640 window; rows that show the ad placeholders
# or the demo feed ask for them, in a window that leaves the game area its full 960 x 640
# beside the banner band. Add a line to the table for each new screen. Run from the repository
# root after a build:
#   sh tools/screenshots.sh [PLAYER]
set -eu

player=${1:-build/desktop/plumtwiggle}
out=docs/screenshots
if [ ! -x "$player" ]; then
    echo "screenshots: no player at $player (build first: cmake --build --preset default)" >&2
    exit 1
fi
mkdir -p "$out"
writable=$(mktemp -d)
trap 'rm -rf "$writable"' EXIT

# file | seconds of game time | player options | what the screen is
while IFS='|' read -r file seconds options what; do
    [ -z "$file" ] && continue
    # A fresh writable folder each time: every screenshot starts from a first launch.
    rm -rf "$writable"/*
    window=960x640
    case "$options" in *--ad-placeholders*) window=960x700 ;; esac
    # Photos the game takes stay in the scratch folder, out of the user's pictures.
    # shellcheck disable=SC2086
    XDG_PICTURES_DIR="$writable/Pictures" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$player" --mute --window "$window" --writable "$writable" $options \
        --screenshot-after "$seconds" "$PWD/$out/$file" >/dev/null
    echo "screenshots: $out/$file ($what)"
done <<'TABLE'
splash.png|2||the splash screen with its loading animation
menu.png|8||the main menu on a first run, with its cookie notice
kitchen-loading.png|4|--room 1|the kitchen's loading screen
selection.png|20.5|--script tools/shots/selection.txt|the room selection after Play
kitchen.png|24|--room 1 --script sim/scripts/kitchen.txt|the kitchen: the wiper over the puddle, the bar filling
levelup.png|120.8|--room 1 --script sim/scripts/kitchen.txt|the level-up popup at the end of the kitchen
bedroom.png|134.4|--room 2 --script sim/scripts/bedroom.txt|the bedroom: the pencils colour the painting
bathroom.png|106.5|--room 3 --script sim/scripts/bathroom.txt|the bathroom: the cleaner sprays the sink in close-up
diningroom.png|14.5|--room 4 --script sim/scripts/diningroom.txt|the dining room, the last: the table, the mirror, the clock and the spider
interstitial.png|7|--room 1 --ad-placeholders|the interstitial ad's placeholder after the kitchen's loading screen
gate.png|18.5|--ad-placeholders --demo-feed --script tools/shots/gate.txt|the grown-ups' gate before the big banner's link opens
TABLE

# A photo the game takes in the last room, as the Java part's stand-in saves it.
rm -rf "$writable"/*
XDG_PICTURES_DIR="$writable/Pictures" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$player" --mute \
    --window 960x640 --writable "$writable" --room 4 --script sim/scripts/diningroom.txt \
    --screenshot-after 33.3 "$writable/after-photo.png" >/dev/null
photo=$(find "$writable/Pictures" -name 'plumtwiggle-*.png' | head -n 1)
if [ -z "$photo" ]; then
    echo "screenshots: the dining room's photo was not saved" >&2
    exit 1
fi
cp "$photo" "$out/photo.png"
echo "screenshots: $out/photo.png (a photo of the dining room, saved by the player)"
