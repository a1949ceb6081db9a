#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the bedroom's sounds: its spoken start prompt by espeak-ng and the needle's stitching by
# sox, encoded small by lame (mono, 22.05 kHz, 48 kbit/s). sox runs in repeatable mode without
# dither, so the same tools give the same files. The bedroom's other sounds are the kitchen's.
# Needs espeak-ng, sox and lame; the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_bedroom_sounds.sh
set -eu

# shellcheck source=tools/sounds.sh
. "$(dirname "$0")/sounds.sh"

# ---- Spoken lines (speak_lines in tools/sounds.sh)
speak_lines <<'TABLE'
sounds/level2/speaking/start.mp3|Let's tidy the bedroom!|-v en-us+f3 -p 75 -s 150
TABLE

# ---- Effects

# Sewing (played looped while the needle works, 4 s): four stitches a second, each a soft
# tick of the needle through the cloth and the thread's short swish; 1 s, so the loop keeps time.
part tick 0.025 pinknoise highpass 2500 fade q 0.002 0.025 0.018 gain -12
part swish 0.14 pinknoise bandpass 4200 1q fade q 0.03 0.14 0.09 gain -20
part hush 0.085 sine 0 gain -100
sx "$tmp/tick.wav" "$tmp/swish.wav" "$tmp/hush.wav" "$tmp/stitch.wav"
sx "$tmp/stitch.wav" "$tmp/stitch.wav" "$tmp/stitch.wav" "$tmp/stitch.wav" "$tmp/needle.wav" norm -6
encode "$tmp/needle.wav" sounds/level1/needle-sound.mp3
