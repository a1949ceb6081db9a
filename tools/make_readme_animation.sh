#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the README's moving picture, docs/screenshots/kitchen.gif: a child playing the kitchen
# (toys dropped into the basket, the wiper scrubbing the puddle, the level-up popup), played by
# the desktop player offscreen from the kitchen's script. The player saves one frame a run
# (--screenshot-after), so each frame is a run of its own, several at a time; ffmpeg joins them
# with one palette into a GIF. Run from the repository root after a build:
#   sh tools/make_readme_animation.sh [PLAYER]
# Needs ffmpeg.
set -eu

player=${1:-build/desktop/plumtwiggle}
out=docs/screenshots/kitchen.gif
if [ ! -x "$player" ]; then
    echo "make_readme_animation: no player at $player (build first: cmake --build --preset default)" >&2
    exit 1
fi
if ! command -v ffmpeg >/dev/null 2>&1; then
    echo "make_readme_animation: ffmpeg is not installed (apt-get install ffmpeg)" >&2
    exit 1
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Game times of the frames, in seconds: first, last and step of each part of the play. The
# popup's part ends before the script's replay starts the fade (and the band goes).
parts="13.6 18.4 0.3
21.6 25.6 0.4
118.9 121.0 0.3"
echo "$parts" | awk '{ for (t = $1; t <= $2 + 1e-6; t += $3) printf "%.2f\n", t }' | cat -n |
    while read -r n t; do echo "$n $t"; done >"$scratch/frames"

shoot() { # frame number, game time
    dir="$scratch/run$1"
    mkdir -p "$dir"
    # Photos the game takes stay in the scratch folder, out of the user's pictures.
    XDG_PICTURES_DIR="$dir/Pictures" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$player" --mute \
        --window 960x700 --writable "$dir" --room 1 --script sim/scripts/kitchen.txt \
        --screenshot-after "$2" "$scratch/$(printf 'f%03d.png' "$1")" </dev/null >/dev/null
}

# Eight runs at a time.
running=0
while read -r n t; do
    shoot "$n" "$t" &
    running=$((running + 1))
    if [ "$running" -ge 8 ]; then
        wait
        running=0
    fi
done <"$scratch/frames"
wait
count=$(find "$scratch" -maxdepth 1 -name 'f*.png' | wc -l)
if [ "$count" != "$(wc -l <"$scratch/frames")" ]; then
    echo "make_readme_animation: the player saved $count of $(wc -l <"$scratch/frames") frames" >&2
    exit 1
fi
# Half size, 6 frames a second, one shared palette of 128 colours.
ffmpeg -v error -y -framerate 6 -i "$scratch/f%03d.png" \
    -vf "scale=480:-1:flags=lanczos,split[a][b];[a]palettegen=max_colors=128:stats_mode=full[p];[b][p]paletteuse=dither=bayer:bayer_scale=3" \
    -loop 0 "$out"
# ffmpeg leaves out frames of another size without a word: count what it wrote.
made=$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$out")
if [ "$made" != "$count" ]; then
    echo "make_readme_animation: $out holds $made of the $count frames (a frame of another size?)" >&2
    exit 1
fi
echo "make_readme_animation: $out ($count frames, $(wc -c <"$out") bytes)"
