#!/bin/sh
# Makes the whole demo content pack from the descriptions in tools/ (docs/content-pipeline.md).
#   sh tools/make_content.sh          pictures, scene files and sounds into content/, the
#                                     player's icon into packaging/
#   sh tools/make_content.sh --check  pictures and scene files into a scratch folder, compared
#                                     with the committed ones, then the rooms' content check
#                                     (status 1 on a difference or a problem)
# Run from the repository root.
set -eu

root=$(pwd)
if [ ! -d "$root/tools" ] || [ ! -d "$root/content" ]; then
    echo "make_content: run from the repository root" >&2
    exit 2
fi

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
    python3 "$root/tools/check_room_content.py" || status=1
    exit "$status"
fi

draw
for tool in "$root"/tools/make_*sounds.sh; do
    [ -f "$tool" ] || continue
    sh "$tool"
done
