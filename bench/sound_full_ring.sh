#!/usr/bin/env bash
# The clicks on a busy machine against a plain player of the same sound, on each real sound stack
# (PulseAudio; PipeWire through pipewire-pulse; PipeWire through SDL's PipeWire driver): with BUSY
# busy loops a core, three lines typed at the top speed with clicks on (the tone ring full) must
# sound as one unbroken tone exactly as long as their 234 taps, and paplay / pw-play of a tone of
# that length through the same null sink in the same run shows what the server itself does under
# that load. Then, on a quiet machine, the wake-ups a second of typing a line at 300 with clicks on
# and off (goal: on at most twice off). Goal: 0 broken tones of the program's.
# Usage: bench/sound_full_ring.sh [SUNVAROLMI [TOOLS_DIR [RUNS [BUSY]]]]
#   (defaults: the build/ tree, 5 runs a stack, 3 busy loops a core)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tests/e2e/lib.sh"
source "$top/tests/e2e/sound_lib.sh"
e2e_init "${1:-$top/build/desktop/sunvarolmi}" "${2:-$top/build/e2e-tools}"
runs="${3:-5}"
busy="${4:-3}"
sound_private_home
e2e_start_display
line=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyza
taps=$((3 * 78))
tone_ms=$(awk -v taps="$taps" 'BEGIN { printf "%.3f", taps * 12 * 2048 * 1000 / 1193180 }')
{
    for _ in 1 2 3; do printf '%s\r\n' "$line"; done
    for _ in $(seq 19); do printf '\r\n'; done
} >"$E2E_WORK/full-ring.txt"
# The peer's tone: the clicks' square wave, as long as the taps.
python3 - "$E2E_WORK/peer.wav" "$tone_ms" <<'EOF'
import struct, sys, wave
rate, period = 48000, 48000 * 760 / 1193180
frames = round(rate * float(sys.argv[2]) / 1000)
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(1)
    out.setsampwidth(2)
    out.setframerate(rate)
    out.writeframes(b"".join(struct.pack("<h", 8000 if (i % period) < period / 2 else -8000)
                             for i in range(frames)))
EOF

loops=()
start_loops() {
    local _
    for _ in $(seq $((busy * $(nproc)))); do
        sh -c 'while :; do :; done' &
        loops+=($!)
    done
}
stop_loops() {
    [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null
    loops=()
}
trap stop_loops EXIT

# heard NAME FILE SHORT_MS: one tone at the clicks' pitch, as long as the taps, or up to
# SHORT_MS shorter (pw-play leaves out the last part of a quantum); else what was heard.
heard() {
    "$E2E_TOOLS/tone_tool" measure "$2" 48000 >"$E2E_WORK/$1.tones"
    awk -v want="$tone_ms" -v short="$3" '
        /^tone / { n++; split($3, l, "="); length_ms = l[2]; list = list " " l[2] }
        END {
            if (n == 1 && length_ms <= want + 0.1 && length_ms >= want - short - 0.1) exit 0
            printf "%d tones:%s ms", n, substr(list, 1, 120); exit 1
        }' "$E2E_WORK/$1.tones"
}

# full_ring STACK PEER...: RUNS runs of the program and of the peer command under load.
full_ring() {
    local stack="$1" run program_failed=0 peer_failed=0 why
    shift
    start_loops
    for run in $(seq "$runs"); do
        sound_record "$E2E_WORK/program.raw"
        (cd "$E2E_WORK" && sound_run_unset_driver "$E2E_PROGRAM" --clicks --speed 2560 \
            full-ring.txt </dev/null >/dev/null 2>&1) &
        E2E_PID=$!
        e2e_find_window
        e2e_wait_until 60 "$stack: typed" eval 'e2e_row_is 6 "$line" && sound_prompt_shown'
        e2e_wait_until 20 "$stack: the stream closed" sound_no_stream
        sound_stop_recording
        e2e_key Escape
        e2e_wait_exit 10
        why=$(heard program "$E2E_WORK/program.raw" 0) ||
            { program_failed=$((program_failed + 1)); echo "  $stack run $run, program: $why"; }
        sound_record "$E2E_WORK/peer.raw"
        "$@" "$E2E_WORK/peer.wav"
        sleep 0.3
        sound_stop_recording
        why=$(heard peer "$E2E_WORK/peer.raw" 43) ||
            { peer_failed=$((peer_failed + 1)); echo "  $stack run $run, $1: $why"; }
    done
    stop_loops
    sound_check_server_alive "$stack"
    printf '%-34s broken tones under load: program %d of %d, %s %d of %d\n' \
        "$stack" "$program_failed" "$runs" "$1" "$peer_failed" "$runs"
    total=$((total + program_failed))
}

# wakeups STACK: a second's wake-ups while a line is typed at 300, clicks on and off.
wakeups() {
    local stack="$1" clicks start before after seconds result=""
    {
        printf '%s\r\n' "${line:0:60}"
        for _ in $(seq 21); do printf '\r\n'; done
    } >"$E2E_WORK/wakeups.txt"
    for clicks in --clicks ""; do
        # shellcheck disable=SC2086  # no word at all with the clicks off
        (cd "$E2E_WORK" && sound_run_unset_driver "$E2E_PROGRAM" $clicks wakeups.txt \
            </dev/null >/dev/null 2>&1) &
        E2E_PID=$!
        e2e_find_window
        e2e_wait_until 20 "$stack: typing begun" eval '[ "$(sound_letters_typed 4)" -ge 5 ]'
        before=$(sound_switches "$E2E_PID")
        start=$(date +%s%N)
        sleep 2.5
        after=$(sound_switches "$E2E_PID")
        seconds=$(awk -v ns=$(($(date +%s%N) - start)) 'BEGIN { print ns / 1e9 }')
        result="$result $(awk -v n=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.0f", n / s }')"
        e2e_key Escape
        e2e_wait_exit 10
    done
    read -r on off <<<"$result"
    printf '%-34s wake-ups/s at 300: clicks on %d, off %d (%.1fx)\n' "$stack" "$on" "$off" \
        "$(awk -v on="$on" -v off="$off" 'BEGIN { print on / (off > 0 ? off : 1) }')"
}

total=0
echo "$((busy * $(nproc))) busy loops on $(nproc) cores, $runs runs a stack"
sound_start_pulseaudio
full_ring "PulseAudio" paplay
wakeups "PulseAudio"
sound_stop_server
sound_start_pipewire
full_ring "PipeWire (pipewire-pulse)" paplay
wakeups "PipeWire (pipewire-pulse)"
SOUND_DRIVER=pipewire
full_ring "PipeWire (SDL's PipeWire driver)" pw-play --target sink
wakeups "PipeWire (SDL's PipeWire driver)"
echo "broken tones of the program's: $total"
[ "$total" -eq 0 ] && e2e_pass
