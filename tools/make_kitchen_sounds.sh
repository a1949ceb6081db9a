#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the kitchen's sounds and the rooms' shared cheers: spoken lines by espeak-ng, effects
# synthesised by sox, all encoded small by lame (mono, 22.05 kHz, 48 kbit/s). sox runs in
# repeatable mode without dither, so the same tools give the same files.
# Needs espeak-ng, sox and lame; the outputs are committed, so the build does not.
# Run from the repository root: sh tools/make_kitchen_sounds.sh
set -eu

# shellcheck source=tools/sounds.sh
. "$(dirname "$0")/sounds.sh"

# ---- Spoken lines (speak_lines in tools/sounds.sh)
speak_lines <<'TABLE'
sounds/level1/speaking/start.mp3|Let's clean the kitchen!|-v en-us+f3 -p 75 -s 150
sounds/level1/speaking/dustBin.mp3|Put the things in the basket.|-v en-us+f3 -p 75 -s 150
sounds/expressions/0.mp3|Wow!|-v en-us+f4 -p 85 -s 150
sounds/expressions/1.mp3|Great!|-v en-us+f3 -p 80 -s 150
sounds/expressions/2.mp3|Yay!|-v en-us+f4 -p 90 -s 150
sounds/expressions/3.mp3|Super!|-v en-us+f3 -p 80 -s 160
sounds/expressions/4.mp3|Well done!|-v en-us+f3 -p 75 -s 160
sounds/expressions/5.mp3|Awesome!|-v en-us+f4 -p 80 -s 160
sounds/expressions/6.mp3|Good job!|-v en-us+f3 -p 80 -s 160
sounds/expressions/7.mp3|Hooray!|-v en-us+f4 -p 90 -s 150
sounds/expressions/8.mp3|Nice!|-v en-us+f3 -p 85 -s 150
sounds/DressUp/speaking/1.mp3|Pretty!|-v en-us+f4 -p 85 -s 150
sounds/DressUp/speaking/2.mp3|Lovely!|-v en-us+f3 -p 80 -s 150
sounds/DressUp/speaking/3.mp3|Beautiful!|-v en-us+f4 -p 80 -s 150
sounds/DressUp/speaking/4.mp3|So nice!|-v en-us+f3 -p 85 -s 150
sounds/DressUp/speaking/5.mp3|How cute!|-v en-us+f4 -p 90 -s 150
TABLE

# ---- Effects

# Something dropping into a basket: a soft falling thump and a little pop.
part thump 0.18 sine 260-90 fade q 0.005 0.18 0.12 gain -4
part pop 0.08 sine 900-1400 fade q 0.005 0.08 0.06 gain -10
sx "$tmp/thump.wav" "$tmp/pop.wav" "$tmp/basket.wav"
encode "$tmp/basket.wav" sounds/level1/put-in-basket.mp3

# Rubbing with a cloth (played looped): brown noise swelling with the strokes.
part rub 0.8 brownnoise tremolo 5 90 highpass 300 fade q 0.02 0.8 0.02 norm -6
encode "$tmp/rub.wav" sounds/level1/colour-rubing.mp3

# Brushing dust (played looped): quick brushy pink-noise strokes.
part brush 0.8 pinknoise bandpass 3000 1.5q tremolo 7 100 fade q 0.02 0.8 0.02 norm -8
encode "$tmp/brush.wav" sounds/level1/dust-clean.mp3

# Food put into the fridge basket: two light wooden knocks.
part knockA 0.09 pluck 520 fade q 0.002 0.09 0.07 gain -3
part knockB 0.12 pluck 390 fade q 0.002 0.12 0.09 gain -3
part gap 0.05 sine 0 gain -100
sx "$tmp/knockA.wav" "$tmp/gap.wav" "$tmp/knockB.wav" "$tmp/pieces.wav"
encode "$tmp/pieces.wav" sounds/level1/pieces-move.mp3

# A button press: a short click.
part click 0.07 square 1100 gain -10 fade q 0.001 0.07 0.06 lowpass 3000
encode "$tmp/click.wav" sounds/level1/press-button.mp3

# Hammer blows (played looped for 2.5 s): a metallic knock every half second.
part hit 0.14 sine 180-70 fade q 0.001 0.14 0.12 gain -2
part ring 0.14 sine 1700 fade q 0.001 0.14 0.13 gain -20
sx -m "$tmp/hit.wav" "$tmp/ring.wav" "$tmp/blow.wav"
part rest 0.36 sine 0 gain -100
sx "$tmp/blow.wav" "$tmp/rest.wav" "$tmp/hammer.wav" norm -2
encode "$tmp/hammer.wav" sounds/level1/hammer.mp3

# A step done: a rising chime, C E G C.
for note in C5:0.12 E5:0.12 G5:0.12 C6:0.3; do
    pitch=${note%%:*} length=${note##*:}
    part "chime_$pitch" "$length" sine "%$(
        case $pitch in C5) echo 3 ;; E5) echo 7 ;; G5) echo 10 ;; C6) echo 15 ;; esac
    )" fade q 0.005 "$length" 0.08 gain -6
done
sx "$tmp/chime_C5.wav" "$tmp/chime_E5.wav" "$tmp/chime_G5.wav" "$tmp/chime_C6.wav" "$tmp/chime.wav" norm -2
encode "$tmp/chime.wav" sounds/completion.mp3

# Stars falling at the end of a level: twinkles stepping down.
for f in 2600 2200 2900 1900 2400 1700; do
    part "tw_$f" 0.1 sine "$f" fade q 0.002 0.1 0.08 gain -8
done
sx "$tmp/tw_2600.wav" "$tmp/tw_2200.wav" "$tmp/tw_2900.wav" "$tmp/tw_1900.wav" "$tmp/tw_2400.wav" \
    "$tmp/tw_1700.wav" "$tmp/twinkle.wav" reverb 40 norm -3
encode "$tmp/twinkle.wav" sounds/star-particles-2.mp3

# A photo: a shutter's two clicks.
part shutA 0.04 whitenoise gain -6 fade q 0.001 0.04 0.03 highpass 1500
part shutGap 0.06 sine 0 gain -100
part shutB 0.05 whitenoise gain -8 fade q 0.001 0.05 0.04 highpass 800
sx "$tmp/shutA.wav" "$tmp/shutGap.wav" "$tmp/shutB.wav" "$tmp/shutter.wav"
encode "$tmp/shutter.wav" sounds/camera.mp3
