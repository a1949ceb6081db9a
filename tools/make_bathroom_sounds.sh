#!/bin/sh
# Makes the bathroom's sounds: its spoken start by espeak-ng and the cleaner's spray by sox, both
# encoded small by lame (mono, 22.05 kHz, 48 kbit/s). sox runs in repeatable mode without dither,
# so the same tools give the same files. The room's other sounds are the kitchen's.
# Needs espeak-ng, sox and lame; the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_bathroom_sounds.sh
set -eu

OUT=content
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng sox lame; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_bathroom_sounds: $tool is not installed (apt-get install espeak-ng sox lame)" >&2
        exit 1
    fi
done

encode() { # wav file, content file
    mkdir -p "$OUT/$(dirname "$2")"
    lame --quiet -m m -b 48 --resample 22.05 "$1" "$OUT/$2"
    echo "make_bathroom_sounds: $OUT/$2"
}

sx() { sox -R -D "$@"; }

# Synthesises one piece: file, length in seconds, then the synth arguments and effects.
piece() {
    name=$1 length=$2
    shift 2
    sx -n -r 22050 -c 1 -b 16 "$tmp/$name.wav" synth "$length" "$@"
}

# ---- Spoken lines: file | words | espeak-ng options (voice, pitch 0-99, words a minute)
while IFS='|' read -r file words options; do
    [ -z "$file" ] && continue
    # shellcheck disable=SC2086
    espeak-ng $options -w "$tmp/speech.wav" "$words"
    sx "$tmp/speech.wav" -r 22050 -c 1 "$tmp/speech22.wav" norm -1
    encode "$tmp/speech22.wav" "$file"
done <<'TABLE'
sounds/level3/speaking/start.mp3|Let's clean the bathroom!|-v en-us+f3 -p 75 -s 150
TABLE

# ---- Effects

# The cleaner's spray (played looped while it sprays): two hissing puffs and a drip a second.
# Each piece fades in and out, so the loop has no click where it starts again.
piece puffA 0.22 whitenoise gain -8 highpass 2500 lowpass 9000 fade q 0.02 0.22 0.12
piece gapA 0.12 sine 0 gain -100
piece puffB 0.26 whitenoise gain -9 highpass 2200 lowpass 8000 fade q 0.02 0.26 0.15
piece gapB 0.14 sine 0 gain -100
piece drip 0.09 sine 1400-500 fade q 0.003 0.09 0.07 gain -14
piece gapC 0.17 sine 0 gain -100
sx "$tmp/puffA.wav" "$tmp/gapA.wav" "$tmp/puffB.wav" "$tmp/gapB.wav" "$tmp/drip.wav" "$tmp/gapC.wav" \
    "$tmp/spray.wav" norm -4
encode "$tmp/spray.wav" sounds/level1/drop.mp3
