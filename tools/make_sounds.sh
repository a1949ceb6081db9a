#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the game's short spoken sounds: each line of the table below is a content file, the
# words and the voice settings, spoken by espeak-ng, levelled and encoded small by lame
# (tools/sounds.sh). Add a line for a new sound. The main menu's music loop is synthesised by
# sox at the end, at 44.1 kHz and 8 LU under the voices. Needs espeak-ng, sox, lame and ffmpeg;
# the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_sounds.sh
set -eu

# shellcheck source=tools/sounds.sh
. "$(dirname "$0")/sounds.sh"

# file | words | espeak-ng voice options (voice, pitch 0-99, speed in words a minute)
speak_lines <<'TABLE'
sounds/selection.mp3|pop|-v en-us+f3 -p 90 -s 260
sounds/when-sparkles-drop.mp3|ooh, wow!|-v en-us+f4 -p 85 -s 170
sounds/congratulation.mp3|yay! well done!|-v en-us+f3 -p 75 -s 160
sounds/start.mp3|choose a room!|-v en-us+f3 -p 75 -s 150
welcome.mp3|plum twiggle!|-v en-us+f4 -p 85 -s 150
sounds/welcome.mp3|welcome! let's clean up!|-v en-us+f3 -p 80 -s 160
TABLE

# bg.mp3: a cheerful loop of 32 s at 120 bpm, four phrases of eight beats a bar pair: a plucked
# note a beat over a soft bass note a bar. Every note dies away inside its own beat or bar, so
# the end meets the start without a click. Made at 44.1 kHz (encode_music in tools/sounds.sh).
PART_RATE=44100
phrase_a="C5 E5 G5 E5 F5 A5 C6 A5 G5 B5 D6 B5 C6 G5 E5 C5"
phrase_b="A4 C5 E5 C5 F5 A5 F5 C5 D5 F5 A5 F5 G5 B5 D6 G5"
phrase_c="E5 G5 C6 G5 A5 C6 A5 F5 D5 G5 B5 G5 C6 E6 C6 G5"
bass_a="C3 F3 G3 C3"
bass_b="A2 F2 D3 G2"
i=0
tune=""
for note in $phrase_a $phrase_b $phrase_c $phrase_a; do
    part "n$i" 0.5 pluck "$note" fade 0 0.5 0.3 vol 0.5
    tune="$tune $tmp/n$i.wav"
    i=$((i + 1))
done
i=0
bass=""
for note in $bass_a $bass_b $bass_a $bass_a; do
    part "b$i" 2 sine "$note" fade q 0.05 2 0.6 vol 0.2
    bass="$bass $tmp/b$i.wav"
    i=$((i + 1))
done
# shellcheck disable=SC2086
sx $tune "$tmp/tune.wav"
# shellcheck disable=SC2086
sx $bass "$tmp/bass.wav"
sx -m "$tmp/tune.wav" "$tmp/bass.wav" "$tmp/loop.wav" norm -3
encode_music "$tmp/loop.wav" bg.mp3
