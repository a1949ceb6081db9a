#!/bin/sh
# Makes the game's short spoken sounds: each line of the table below is a content file, the
# words and the voice settings, spoken by espeak-ng and encoded small by lame (mono, 64 kbit/s).
# Add a line for a new sound. The main menu's music loop is synthesised by sox at the end.
# Needs espeak-ng, sox and lame; the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_sounds.sh
set -eu

# shellcheck source=tools/sounds.sh
. "$(dirname "$0")/sounds.sh"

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
sounds/start.mp3|choose a room!|-v en-us+f3 -p 75 -s 150
welcome.mp3|plum twiggle!|-v en-us+f4 -p 85 -s 150
sounds/welcome.mp3|welcome! let's clean up!|-v en-us+f3 -p 80 -s 160
TABLE

# bg.mp3: a short cheerful loop, one plucked note per beat over a soft bass (8 s at 120 bpm).
i=0
parts=""
for note in C5 E5 G5 E5 F5 A5 C6 A5 G5 B5 D6 B5 C6 G5 E5 C5; do
    part "n$i" 0.5 pluck "$note" fade 0 0.5 0.3 vol 0.5
    parts="$parts $tmp/n$i.wav"
    i=$((i + 1))
done
# shellcheck disable=SC2086
sx $parts "$tmp/tune.wav"
part bass 8 sine C3 vol 0.2
sx -m "$tmp/tune.wav" "$tmp/bass.wav" "$tmp/loop.wav" norm -3
encode "$tmp/loop.wav" bg.mp3
