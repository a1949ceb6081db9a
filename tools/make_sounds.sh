#!/bin/sh
# Makes the game's short spoken sounds: each line of the table below is a content file, the
# words and the voice settings, spoken by espeak-ng and encoded small by lame (mono, 64 kbit/s).
# Add a line for a new sound. Needs espeak-ng and lame; the outputs are committed, so the build
# does not. Run from the repository root: sh tools/make_sounds.sh
set -eu

OUT=content
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng lame; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_sounds: $tool is not installed (apt-get install espeak-ng lame)" >&2
        exit 1
    fi
done

# file | words | espeak-ng voice options (voice, pitch 0-99, speed in words a minute)
while IFS='|' read -r file words options; do
    [ -z "$file" ] && continue
    mkdir -p "$OUT/$(dirname "$file")"
    # shellcheck disable=SC2086
    espeak-ng $options -w "$tmp/sound.wav" "$words"
    lame --quiet -m m -b 64 --resample 22.05 "$tmp/sound.wav" "$OUT/$file"
    echo "make_sounds: $OUT/$file"
done <<'TABLE'
sounds/selection.mp3|pop|-v en-us+f3 -p 90 -s 260
sounds/when-sparkles-drop.mp3|ooh, wow!|-v en-us+f4 -p 85 -s 170
sounds/congratulation.mp3|yay! well done!|-v en-us+f3 -p 75 -s 160
TABLE
