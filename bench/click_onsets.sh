#!/usr/bin/env bash
# Where the clicks start, heard from a null sink's monitor on each real sound stack (PulseAudio,
# PipeWire through pipewire-pulse and through SDL's PipeWire driver): a line of 40 letters typed
# at 300 and at 600, and the standard deviation of the intervals between the taps' onsets (the
# first one, which opens the device, left out). Goal: at most 0.5 ms; a click placed at the next
# buffer instead of its moment shows as intervals a whole buffer apart (4-7 ms).
# Usage: bench/click_onsets.sh [SUNVAROLMI [TOOLS_DIR]]   (defaults: the build/ tree)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tests/e2e/lib.sh"
source "$top/tests/e2e/sound_lib.sh"
e2e_init "${1:-$top/build/desktop/sunvarolmi}" "${2:-$top/build/e2e-tools}"
sound_private_home
e2e_start_display
line=abcdefghijklmnopqrstuvwxyzabcdefghijklmn

measure() {
    local stack="$1" speed
    for speed in 300 600; do
        {
            printf '%s\r\n' "$line"
            for _ in $(seq 21); do printf '\r\n'; done
        } >"$E2E_WORK/onset.txt"
        sound_record "$E2E_WORK/onset.raw"
        (cd "$E2E_WORK" && sound_run_unset_driver "$E2E_PROGRAM" --clicks --speed "$speed" \
            onset.txt </dev/null >/dev/null 2>&1) &
        E2E_PID=$!
        e2e_find_window
        e2e_wait_until 30 "$stack: typed at $speed" eval 'e2e_row_is 4 "$line" && sound_prompt_shown'
        sleep 0.3
        sound_stop_recording
        e2e_key Escape
        e2e_wait_exit 10
        "$E2E_TOOLS/tone_tool" measure "$E2E_WORK/onset.raw" 48000 |
            awk -v stack="$stack" -v speed="$speed" '
                /^tone / { split($2, s, "="); at[n++] = s[2] }
                END {
                    for (i = 2; i < n; i++) { d = at[i] - at[i - 1]; sum += d; sq += d * d; m++ }
                    mean = sum / m
                    printf "%-34s speed %3d: %2d taps, interval %.3f ms, SD %.3f ms\n",
                        stack, speed, n, mean, sqrt(sq / m - mean * mean)
                }'
    done
}

sound_start_pulseaudio
measure "PulseAudio"
sound_stop_server
sound_start_pipewire
measure "PipeWire (pipewire-pulse)"
SOUND_DRIVER=pipewire
measure "PipeWire (SDL's PipeWire driver)"
e2e_pass
