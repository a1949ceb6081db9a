#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the dining room's sounds: its spoken start by espeak-ng, the spray bottle's mist and the
# chime of the finished picture by sox, all encoded small by lame (mono, 22.05 kHz, 48 kbit/s).
# sox runs in repeatable mode without dither, so the same tools give the same files. The room's
# other sounds are the kitchen's.
# Needs espeak-ng, sox and lame; the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_diningroom_sounds.sh
set -eu

# shellcheck source=tools/sounds.sh
. "$(dirname "$0")/sounds.sh"

# ---- Spoken lines (speak_lines in tools/sounds.sh)
speak_lines <<'TABLE'
sounds/level4/speaking/start.mp3|Let's tidy the dining room!|-v en-us+f3 -p 75 -s 150
TABLE

# ---- Effects

# The spray bottle's mist (played looped while it sprays): one soft hiss a little over a second
# long, swelling and fading, so the loop starts again without a click.
part mist 1.1 pinknoise gain -10 highpass 1800 lowpass 7000 tremolo 3 30 fade q 0.15 1.1 0.35
sx "$tmp/mist.wav" "$tmp/spray.wav" norm -5
encode "$tmp/spray.wav" sounds/level1/spray-sound.mp3

# The finished picture: a rising chime of four bell notes and a sparkling chord, 1.5 s.
part n1 0.16 pluck C5 fade q 0.005 0.16 0.1 gain -4
part n2 0.16 pluck E5 fade q 0.005 0.16 0.1 gain -4
part n3 0.16 pluck G5 fade q 0.005 0.16 0.1 gain -4
part chord 1.02 pluck C6 pluck E6 pluck G6 fade q 0.005 1.02 0.8 gain -4
part bell 1.02 sine C7 fade q 0.005 1.02 0.9 gain -22
sx -m "$tmp/chord.wav" "$tmp/bell.wav" "$tmp/top.wav"
sx "$tmp/n1.wav" "$tmp/n2.wav" "$tmp/n3.wav" "$tmp/top.wav" "$tmp/chime.wav" norm -3
encode "$tmp/chime.wav" sounds/when-finalized.mp3
