#!/usr/bin/env bash
# The benchmark guard: a few figures of the program's pace and cost, each measured side by side
# with its peer in the same run (libpng alone, iconv, ffmpeg alone) or counted against the work
# done (wake-ups per character typed), so that a slow or busy machine moves both sides alike.
# Each is held against its reference in bench/guard-floors.txt: one that falls by more than a
# third fails the run (a count whose reference is 0 must stay 0). Takes under a minute on two
# cores; scripts/run-tests runs it there. docs/performance.md quotes its figures.
# Usage: bench/guard.sh [BUILD_DIR] (default: build/); SUNVAROLMI_GUARD_ONLY=NAME,... runs only
# those figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
floors="$top/bench/guard-floors.txt"
render="$build/render/sunvarolmi-render"
peers="$build/bench/guard_peers"
program="$build/desktop/sunvarolmi"
only=",${SUNVAROLMI_GUARD_ONLY:-all},"
work=$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-guard.XXXXXX")
trap 'rm -rf "$work"' EXIT
results="$work/results"
: >"$results"

wanted() { [ "$only" = ",all," ] || [[ "$only" == *",$1,"* ]]; }
note() { printf '%s %s\n' "$1" "$2" >>"$results"; }
# seconds COMMAND...: the wall time of one run, to the microsecond
seconds() {
    local began=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || { echo "guard: failed: $*" >&2; return 1; }
    awk -v b="$began" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.6f\n", e - b }'
}
least() { sort -g | head -n 1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a / b }'; }

text() {  # PAGES FILE: 22 lines of 70 characters a page
    local pages=$1 file=$2
    for ((n = 0; n < pages * 22; n++)); do
        printf 'Rivi %04d: Kes\xe4kuun aamuna kyl\xe4n yll\xe4 leijui ohut usva ja vene\r\n' "$n"
    done >"$file"
}

# Page pictures, the renderer end to end (start to exit) against libpng alone writing the same
# pictures with the same settings on the same cores; best of five each, taken in turn.
if wanted pages; then
    text 110 "$work/pages.txt"
    ours=() theirs=()
    for _ in 1 2 3 4 5; do
        rm -rf "$work/pages" "$work/again"
        ours+=("$(seconds "$render" --scale 1 --page-wait 1 "$work/pages.txt" "$work/pages/")")
        theirs+=("$("$peers" png "$work/pages" "$work/again")")
    done
    o=$(printf '%s\n' "${ours[@]}" | least)
    t=$(printf '%s\n' "${theirs[@]}" | least)
    note pages_vs_libpng "$(ratio "$t" "$o")"
    note pages_per_second "$(awk -v n="$(find "$work/pages" -name '*.png' | wc -l)" -v s="$o" \
        'BEGIN { printf "%.0f\n", n / s }')"
    rm -rf "$work/pages" "$work/again"
fi

if wanted decoder; then note decoder_vs_iconv "$("$peers" decoder)"; fi

# The MP4 of two pages at 2560 with clicks against ffmpeg alone encoding the frames and sound
# it holds, with the same settings; best of three each, taken in turn.
if wanted mp4; then
    text 2 "$work/two.txt"
    "$render" --speed 2560 --clicks "$work/two.txt" "$work/talk.mp4"
    ffmpeg -v error -i "$work/talk.mp4" -fps_mode passthrough -f rawvideo -pix_fmt yuv420p \
        "$work/frames.yuv" -f s16le -ac 1 -ar 48000 "$work/sound.raw"
    size=$(ffprobe -v error -select_streams v -show_entries stream=width,height -of csv=s=x:p=0 \
        "$work/talk.mp4")
    ours=() theirs=()
    for _ in 1 2 3; do
        ours+=("$(seconds "$render" --speed 2560 --clicks "$work/two.txt" "$work/talk.mp4")")
        theirs+=("$(seconds ffmpeg -v error -y \
            -f rawvideo -pix_fmt yuv420p -s "$size" -r 30 -i "$work/frames.yuv" \
            -f s16le -ac 1 -ar 48000 -i "$work/sound.raw" \
            -c:v libx264 -preset ultrafast -qp 18 -x264-params sliced-threads=0:sync-lookahead=0 \
            -threads:v 2 -g 300 -c:a aac -b:a 96k -threads:a 1 "$work/alone.mp4")")
    done
    note mp4_vs_ffmpeg "$(ratio "$(printf '%s\n' "${theirs[@]}" | least)" \
        "$(printf '%s\n' "${ours[@]}" | least)")"
    rm -f "$work/frames.yuv" "$work/sound.raw" "$work"/*.mp4
fi

# Wake-ups of the real program in Xvfb (voluntary context switches of all its threads): at a
# still page prompt, and per character typed at 300 (where it starts) and at 1000.
if wanted wakeups; then
    (
        # shellcheck source=tests/e2e/lib.sh
        source "$top/tests/e2e/lib.sh"
        e2e_init "$program" "$build/e2e-tools"
        e2e_start_display 2>/dev/null
        switches() {
            local status sum=0 count
            for status in /proc/"$1"/task/*/status; do
                count=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$status" 2>/dev/null) ||
                    continue
                sum=$((sum + ${count:-0}))
            done
            echo "$sum"
        }
        # over SECONDS: the wake-ups a second of the running program over that long
        over() {
            local before after began=$EPOCHREALTIME
            before=$(switches "$E2E_PID")
            sleep "$1"
            after=$(switches "$E2E_PID")
            awk -v n=$((after - before)) -v b="$began" -v e="$EPOCHREALTIME" \
                'BEGIN { printf "%.2f\n", n / (e - b) }'
        }
        # the calmer of two windows of SECONDS each: a busy machine adds wake-ups now and then
        # (a slow X server's reply), and one unlucky window must not fail the guard
        calmer() {
            printf '%s\n%s\n' "$(over "$1")" "$(over "$1")" | sort -g | head -n 1
        }
        start_on() {
            cp "$E2E_WORK/$1" "$E2E_WORK/teksti.txt"
            e2e_start "$E2E_WORK" "$E2E_PROGRAM"
            e2e_find_window
        }
        end_program() {
            e2e_key Escape
            e2e_wait_exit 10
        }
        short_page=""
        for _ in $(seq 22); do short_page+=$'a\r\n'; done
        printf '%s%s' "$short_page" "$short_page" >"$E2E_WORK/short.txt"
        line="Naputus jatkuu rivilta toiselle, kunnes mittaus on valmis ja ohjelma lopetetaan."
        long_page=""
        for _ in $(seq 22); do long_page+="${line:0:79}"$'\r\n'; done
        printf '%s%s' "$long_page" "$long_page" >"$E2E_WORK/long.txt"

        start_on short.txt
        e2e_wait_until 20 "the page prompt" e2e_cell_colour_is 27 1 10
        sleep 1.5  # past the sound device's idle close
        note prompt_wakeups_per_second "$(over 3)"
        end_program

        # A character every 20 / speed seconds: at 300, 15 a second; at 1000, 50.
        start_on long.txt
        e2e_wait_until 20 "typing started" e2e_cell_colour_is 4 1 4
        note characters_per_wakeup_300 "$(awk -v w="$(calmer 2)" 'BEGIN { printf "%.3f\n", 15 / w }')"
        e2e_key Right Right Right Right Right Right Right
        sleep 0.5
        note characters_per_wakeup_1000 "$(awk -v w="$(calmer 2)" 'BEGIN { printf "%.3f\n", 50 / w }')"
        end_program
    )
fi

# Each figure against its reference: a fall by more than a third fails.
awk -v floors="$floors" '
    BEGIN {
        while ((getline line < floors) > 0) {
            if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
            split(line, field, /[ \t]+/)
            reference[field[1]] = field[2]
        }
    }
    {
        name = $1; value = $2
        if (!(name in reference)) { printf "%-28s %10s\n", name, value; next }
        ref = reference[name]
        if (ref == 0) { least = "at most 0"; fallen = value > 0 }
        else { least = sprintf("least %.3f", ref * 2 / 3); fallen = value < ref * 2 / 3 }
        printf "%-28s %10s  (reference %s, %s)%s\n", name, value, ref, least,
            fallen ? "  FALLEN" : ""
        if (fallen) failed = 1
    }
    END { exit failed }' "$results" || {
    echo "guard: a figure fell by more than a third against its peer (bench/guard-floors.txt)" >&2
    exit 1
}
