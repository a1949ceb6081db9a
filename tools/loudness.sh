#!/bin/sh
# SPDX-License-Identifier: MIT
# Prints a sound file's loudness (EBU R128 integrated loudness, in LUFS), measured by ffmpeg's
# ebur128 filter over the sound played again and again for four times its length and at least
# 2 s, so that a click shorter than the 400 ms measuring block is measured as heard in play. The sound scripts level to it
# (tools/sounds.sh) and tools/check_sounds_and_touch.py checks the pack with it.
#   sh tools/loudness.sh FILE
set -eu
if ! command -v ffmpeg >/dev/null 2>&1; then
    echo "loudness: ffmpeg is not installed (apt-get install ffmpeg)" >&2
    exit 1
fi
if [ ! -f "${1:-}" ]; then
    echo "loudness: no sound file ${1:-(none given)}" >&2
    exit 2
fi
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$1")
span=$(awk -v d="$length" 'BEGIN { t = 4 * d; if (t < 2) t = 2; print t }')
value=$(ffmpeg -nostdin -hide_banner -nostats -stream_loop -1 -i "$1" -t "$span" -af ebur128 -f null - 2>&1 |
    sed -n 's/^ *I: *\(-\{0,1\}[0-9.]*\) LUFS$/\1/p' | tail -n 1)
# -70 LUFS is the measure's floor: nothing above silence.
if [ -z "$value" ] || awk -v v="$value" 'BEGIN { exit !(v <= -69.9) }'; then
    echo "loudness: ffmpeg measured no loudness in $1 (silent or not a sound)" >&2
    exit 1
fi
echo "$value"
