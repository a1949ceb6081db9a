#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the whole demo content pack from the descriptions in tools/ (docs/content-pipeline.md).
#   sh tools/make_content.sh          pictures, scene files and sounds into content/, the
#                                     player's icon into packaging/
#   sh tools/make_content.sh --check [RUNNER]
#                                     pictures and scene files into a scratch folder, compared
#                                     with the committed ones, then the rooms' content check
#                                     (against the names the headless runner RUNNER gives,
#                                     build/sim/plumtwiggle-sim unless told: build it first)
#                                     and the sounds' loudness and the touch sizes check, with
#                                     that check's own tests (status 1 on a difference or a
#                                     problem)
# Run from the repository root.
set -eu

root=$(pwd)
if [ ! -d "$root/tools" ] || [ ! -d "$root/content" ]; then
    echo "make_content: run from the repository root" >&2
    exit 2
fi

need() { # command, Debian package, what it is for
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "make_content: $1 is not installed (apt-get install $2); it is needed for $3" >&2
        exit 1
    fi
}
need python3 python3 "every picture and scene file"
need fc-match fontconfig "finding the font of the words drawn into pictures"
if ! fc-match -f '%{file}' 'DejaVu Sans:bold' | grep -q 'DejaVuSans-Bold'; then
    echo "make_content: the font DejaVu Sans Bold is not installed (apt-get install fonts-dejavu-core)" >&2
    exit 1
fi
need ffmpeg ffmpeg "measuring the sounds' loudness"
need ffprobe ffmpeg "measuring the sounds' length"

draw() { # in the current folder: every picture and scene-file tool
    for tool in "$root"/tools/make_*_content.py "$root"/tools/make_*_scenes.py; do
        [ -f "$tool" ] || continue
        python3 "$tool" >/dev/null
        echo "make_content: $(basename "$tool")"
    done
}

if [ "${1:-}" = "--check" ]; then
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/tools"
    cp "$root"/tools/*.py "$scratch/tools/"
    (cd "$scratch" && root="$scratch" draw)
    status=0
    for made in $(cd "$scratch" && find content packaging -type f | sort); do
        if ! cmp -s "$scratch/$made" "$root/$made"; then
            echo "make_content: $made differs from what the tools make" >&2
            status=1
        fi
    done
    [ "$status" = 0 ] && echo "make_content: every picture and scene file is what the tools make"
    python3 "$root/tools/check_room_content.py" --sim "${2:-$root/build/sim/plumtwiggle-sim}" \
        --content "$root/content" || status=1
    # The loudness and touch check's own tests first: a check that cannot fail checks nothing.
    (cd "$root" && python3 -B -m unittest -q tools/test_check_sounds_and_touch.py) || status=1
    python3 -B "$root/tools/check_sounds_and_touch.py" || status=1
    exit "$status"
fi

draw
for tool in "$root"/tools/make_*sounds.sh; do
    [ -f "$tool" ] || continue
    sh "$tool"
done
