#!/usr/bin/env bash
# The bytes of a 10-minute talk as live HLS video, against the bytes of its keys: a text of 25
# pages typed at 300, each prompt standing 20 s, ended by ESC at 600 s, through
# `sunvarolmi-render --live` to a playlist (a key script that is all there is renders at once,
# frame for frame as the same keys coming live would). Prints the playlist's and segments'
# bytes, the bit rate, and the keys' bytes of the same talk.
# Usage: bench/live_video.sh [BUILD_DIR]   (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
render="$build/render/sunvarolmi-render"
[ -x "$render" ] || { echo "no $render" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-live-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

words=(puhe alkaa hitaasti ja kuulija seuraa rivi riviltä kun teksti kirjoittuu ruudulle)
for page in $(seq 25); do
    for line in $(seq 22); do
        text=""
        for n in $(seq 8); do text+="${words[$(((page * 7 + line * 3 + n) % ${#words[@]}))]} "; done
        printf '%s\r\n' "$text"
    done
done >"$work/talk.txt"
{
    echo "# The keys of a talk given with sunvarolmi --record: SECONDS KEY, the moment each key"
    echo "# was taken, in seconds of the presentation. Replayed with"
    echo "# sunvarolmi-render --keys THIS-FILE TEXT OUTPUT"
    echo "600 Escape"
} >"$work/talk.keys"

start=$(date +%s.%N)
"$render" --page-wait 20 --keys "$work/talk.keys" --live "$work/talk.txt" "$work/talk.m3u8"
spent=$(echo "$(date +%s.%N) - $start" | bc)
length=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/talk.m3u8")
bytes=$(cat "$work/talk.m3u8" "$work"/talk-*.ts | wc -c)
segments=$(ls "$work"/talk-*.ts | wc -l)
key_lines=$(grep -vc '^#' "$work/talk.keys")
printf 'HLS: %s s of video in %s segments, %d bytes (%.0f kbit/s), rendered in %.1f s\n' \
    "$length" "$segments" "$bytes" "$(echo "$bytes * 8 / $length / 1000" | bc -l)" "$spent"
printf 'keys of the same talk: %d bytes with the heading, %d without (%d key line)\n' \
    "$(wc -c <"$work/talk.keys")" "$(grep -v '^#' "$work/talk.keys" | wc -c)" "$key_lines"
