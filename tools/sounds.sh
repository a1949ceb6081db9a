# shellcheck shell=sh
# The sound scripts' shared part (tools/make_*sounds.sh), POSIX sh, sourced by each script with
#   . "$(dirname "$0")/sounds.sh"
# It checks the tools, makes the scratch folder $tmp and gives: encode, sx, part and speak_lines.
# Messages name the sourcing script ($0 stays its name).
me=$(basename "$0" .sh)
OUT=content
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for tool in espeak-ng sox lame; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$me: $tool is not installed (apt-get install espeak-ng sox lame)" >&2
        exit 1
    fi
done

encode() { # wav file, content file: mono, 22.05 kHz, 48 kbit/s
    mkdir -p "$OUT/$(dirname "$2")"
    lame --quiet -m m -b 48 --resample 22.05 "$1" "$OUT/$2"
    echo "$me: $OUT/$2"
}

# Repeatable and without dither, so the same tools give the same files.
sx() { sox -R -D "$@"; }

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
