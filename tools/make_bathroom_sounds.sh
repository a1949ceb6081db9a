#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the bathroom's sounds: its spoken start by espeak-ng and the cleaner's spray by sox, both
# encoded small by lame (mono, 22.05 kHz, 48 kbit/s). sox runs in repeatable mode without dither,
# so the same tools give the same files. The room's other sounds are the kitchen's.
# Needs espeak-ng, sox and lame; the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_bathroom_sounds.sh
set -eu

# shellcheck source=tools/sounds.sh
. "$(dirname "$0")/sounds.sh"

# ---- Spoken lines (speak_lines in tools/sounds.sh)
speak_lines <<'TABLE'
sounds/level3/speaking/start.mp3|Let's clean the bathroom!|-v en-us+f3 -p 75 -s 150
TABLE

# ---- Effects

# The cleaner's spray (played looped while it sprays): two hissing puffs and a drip a second.
# Each part fades in and out, so the loop has no click where it starts again.
part puffA 0.22 whitenoise gain -8 highpass 2500 lowpass 9000 fade q 0.02 0.22 0.12
part gapA 0.12 sine 0 gain -100
part puffB 0.26 whitenoise gain -9 highpass 2200 lowpass 8000 fade q 0.02 0.26 0.15
part gapB 0.14 sine 0 gain -100
part drip 0.09 sine 1400-500 fade q 0.003 0.09 0.07 gain -14
part gapC 0.17 sine 0 gain -100
sx "$tmp/puffA.wav" "$tmp/gapA.wav" "$tmp/puffB.wav" "$tmp/gapB.wav" "$tmp/drip.wav" "$tmp/gapC.wav" \
    "$tmp/spray.wav" norm -4
encode "$tmp/spray.wav" sounds/level1/drop.mp3
