#!/usr/bin/env bash
# The renderer's speed and memory on two cores: the in-process benchmark (pages a second, GIF
# and MP4 against real time on a 10-page text at speed 300 with clicks on), then the peak memory
# of whole runs on texts of 5 and 20 pages, which must not grow with the text.
# Then the MP4 against ffmpeg alone on the same frames and sound.
# Usage: bench/render_speed.sh [BUILD_DIR] (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build}"
cores=${SUNVAROLMI_BENCH_CORES:-0,1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

taskset -c "$cores" "$build/bench/render_bench"

text() {  # PAGES FILE: 22 lines of 70 characters a page
    local pages=$1 file=$2
    for ((n = 0; n < pages * 22; n++)); do
        printf 'Rivi %04d: Kes\xe4kuun aamuna kyl\xe4n yll\xe4 leijui ohut usva ja vene\r\n' "$n"
    done >"$file"
}
text 5 "$work/short.txt"
text 20 "$work/long.txt"
echo "peak memory (KB), 5 pages then 20 pages, speed 2560:"
for output in pages/ talk.gif talk.mp4; do
    for length in short long; do
        rm -rf "${work:?}/$output"
        kb=$(/usr/bin/time -f %M taskset -c "$cores" "$build/render/sunvarolmi-render" \
            --speed 2560 --clicks "$work/$length.txt" "$work/$output" 2>&1 >/dev/null | tail -1)
        printf '  %-9s %-5s %s\n' "$output" "$length" "$kb"
    done
done

# The MP4 against FFmpeg's own encoding of the same frames and sound with the same settings: the
# renderer's time over ffmpeg's (goal about 1.0, the encoder being nearly all of the cost). The
# frames the MP4 holds are decoded first, untimed, and fed to ffmpeg raw.
text 2 "$work/two.txt"
seconds_of() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
ours=$(seconds_of taskset -c "$cores" "$build/render/sunvarolmi-render" --speed 2560 --clicks \
    "$work/two.txt" "$work/talk.mp4")
ffmpeg -v error -i "$work/talk.mp4" -fps_mode passthrough -f rawvideo -pix_fmt yuv420p \
    "$work/frames.yuv" -f s16le -ac 1 -ar 48000 "$work/sound.raw"
size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=s=x:p=0 \
    "$work/talk.mp4")
theirs=$(seconds_of taskset -c "$cores" ffmpeg -v error -y \
    -f rawvideo -pix_fmt yuv420p -s "$size" -r 30 -i "$work/frames.yuv" \
    -f s16le -ac 1 -ar 48000 -i "$work/sound.raw" \
    -c:v libx264 -preset ultrafast -qp 18 -x264-params sliced-threads=0:sync-lookahead=0 \
    -threads:v 2 -g 300 -c:a aac -b:a 96k -threads:a 1 "$work/alone.mp4")
rm -f "$work/frames.yuv" "$work/sound.raw"
awk -v o="$ours" -v t="$theirs" \
    'BEGIN { printf "MP4, 2 pages at 2560 with clicks: renderer %.2f s, ffmpeg alone %.2f s: %.2f\n", o, t, o / t }'
