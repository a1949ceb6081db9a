# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# The sound scripts' shared part (tools/make_*sounds.sh), POSIX sh, sourced by each script with
#   . "$(dirname "$0")/sounds.sh"
# It checks the tools, makes the scratch folder $tmp and gives: encode (which levels a sound to
# LOUDNESS first), encode_music (to MUSIC_LOUDNESS), sx, part and speak_lines.
# Messages name the sourcing script ($0 stays its name).
me=$(basename "$0" .sh)
OUT=content
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng sox lame ffmpeg; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$me: $tool is not installed (apt-get install espeak-ng sox lame ffmpeg)" >&2
        exit 1
    fi
done

# Every voice and effect of the pack plays at this loudness (EBU R128, LUFS), so no chime drowns
# the praise said with it; the music loop plays MUSIC_LOUDNESS, 8 LU under them, so that every
# spoken line is heard clearly over it. Measured: the voices -17.9 to -18.2 LUFS (their loudest
# 400 ms -15.4 to -16.0), the music -26.0 (loudest 400 ms -23.9); levelled with the rest it was
# -18.0, 0 LU under (docs/content-pipeline.md#loudness). tools/check_sounds_and_touch.py reads
# both here.
LOUDNESS=-18
MUSIC_LOUDNESS=-26

# Effects and voices are small: mono, 22.05 kHz, 48 kbit/s. The music is made at 44.1 kHz, the
# player's own rate, and is not resampled by lame: lame writes the encoder's delay and padding
# into its LAME tag only when it does not resample, and the decoder trims them by that tag, so
# the loop meets its start without the 28 ms of silence the padding made.
EFFECT_MP3="-m m -b 48 --resample 22.05"
MUSIC_MP3="-m m -b 64"

# Repeatable and without dither, so the same tools give the same files.
sx() { sox -R -D "$@"; }

level_and_encode() { # wav file, gain in dB, mp3 file, lame's options
    # A raise goes through sox's limiter, so that no peak clips.
    case $2 in -*) how="" ;; *) how="-l" ;; esac
    sx "$1" "$tmp/levelled.wav" gain $how "$2"
    # shellcheck disable=SC2086
    lame --quiet $4 "$tmp/levelled.wav" "$3"
}

gain_to_loudness() { # file, gain in dB so far, loudness wanted: the gain that brings the file there
    have=$(sh "$(dirname "$0")/loudness.sh" "$1")
    awk -v want="$3" -v have="$have" -v so_far="$2" 'BEGIN { printf "%.2f", so_far + want - have }'
}

encode_at() { # loudness, lame's options, wav file, content file
    mkdir -p "$OUT/$(dirname "$4")"
    # Levelled on the wav, then once more on what the encoder made of it: its padding and
    # filtering move a short sound's loudness by a dB or two.
    gain=$(gain_to_loudness "$3" 0 "$1")
    level_and_encode "$3" "$gain" "$OUT/$4" "$2"
    gain=$(gain_to_loudness "$OUT/$4" "$gain" "$1")
    level_and_encode "$3" "$gain" "$OUT/$4" "$2"
    echo "$me: $OUT/$4 ($(sh "$(dirname "$0")/loudness.sh" "$OUT/$4") LUFS)"
}

encode() { # wav file, content file: a voice or an effect at LOUDNESS
    encode_at "$LOUDNESS" "$EFFECT_MP3" "$1" "$2"
}

encode_music() { # wav file at 44.1 kHz, content file: the music loop at MUSIC_LOUDNESS
    encode_at "$MUSIC_LOUDNESS" "$MUSIC_MP3" "$1" "$2"
}

part() { # file, length in seconds, then the synth arguments and effects; at PART_RATE Hz
    name=$1 length=$2
    shift 2
    sx -n -r "${PART_RATE:-22050}" -c 1 -b 16 "$tmp/$name.wav" synth "$length" "$@"
}

# Speaks a table from stdin, a line a sound: file | words | espeak-ng options (voice,
# pitch 0-99, words a minute); each normalised and encoded.
speak_lines() {
    while IFS='|' read -r file words options; do
        [ -z "$file" ] && continue
        # shellcheck disable=SC2086
        espeak-ng $options -w "$tmp/speech.wav" "$words"
        sx "$tmp/speech.wav" -r 22050 -c 1 "$tmp/speech22.wav" norm -1
        encode "$tmp/speech22.wav" "$file"
    done
}
