# shellcheck shell=sh
# The sound scripts' shared part (tools/make_*sounds.sh), POSIX sh, sourced by each script with
#   . "$(dirname "$0")/sounds.sh"
# It checks the tools, makes the scratch folder $tmp and gives: encode (which levels every sound to
# LOUDNESS first), sx, part and speak_lines.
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

# Every sound of the pack, voices, effects and music, plays at this loudness (EBU R128, LUFS),
# so no chime drowns the praise said with it. tools/check_sounds_and_touch.py reads it here.
LOUDNESS=-18

# Repeatable and without dither, so the same tools give the same files.
sx() { sox -R -D "$@"; }

level_and_encode() { # wav file, gain in dB, mp3 file
    # A raise goes through sox's limiter, so that no peak clips.
    case $2 in -*) how="" ;; *) how="-l" ;; esac
    sx "$1" "$tmp/levelled.wav" gain $how "$2"
    lame --quiet -m m -b 48 --resample 22.05 "$tmp/levelled.wav" "$3"
}

gain_to_loudness() { # file, gain in dB so far: the gain that brings the file to LOUDNESS
    have=$(sh "$(dirname "$0")/loudness.sh" "$1")
    awk -v want="$LOUDNESS" -v have="$have" -v so_far="$2" 'BEGIN { printf "%.2f", so_far + want - have }'
}

encode() { # wav file, content file: levelled to LOUDNESS, mono, 22.05 kHz, 48 kbit/s
    mkdir -p "$OUT/$(dirname "$2")"
    # Levelled on the wav, then once more on what the encoder made of it: its padding and
    # filtering move a short sound's loudness by a dB or two.
    gain=$(gain_to_loudness "$1" 0)
    level_and_encode "$1" "$gain" "$OUT/$2"
    gain=$(gain_to_loudness "$OUT/$2" "$gain")
    level_and_encode "$1" "$gain" "$OUT/$2"
    echo "$me: $OUT/$2 ($(sh "$(dirname "$0")/loudness.sh" "$OUT/$2") LUFS)"
}

part() { # file, length in seconds, then the synth arguments and effects
    name=$1 length=$2
    shift 2
    sx -n -r 22050 -c 1 -b 16 "$tmp/$name.wav" synth "$length" "$@"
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
