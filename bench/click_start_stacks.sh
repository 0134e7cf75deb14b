#!/usr/bin/env bash
# bench/click_start_bench against each sound stack a user may have: SDL's dummy driver, a real
# PulseAudio, and a real PipeWire through SDL's own PipeWire driver and through pipewire-pulse;
# each server in a folder of its own with a null sink as its default (tests/e2e/sound_lib.sh).
# Prints the bench's lines for each: the time from the click's call to its first sample, after a
# silence (the device opened again) and from a running device.
# Usage: bench/click_start_stacks.sh [BUILD_DIR]   (default: build/)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
bench="$build/bench/click_start_bench"
[ -x "$bench" ] || { echo "no $bench" >&2; exit 1; }
source "$top/tests/e2e/lib.sh"
source "$top/tests/e2e/sound_lib.sh"
e2e_init "$build/desktop/sunvarolmi" "$build/e2e-tools"
sound_private_home

measure() {  # NAME DRIVER
    echo "== $1"
    SDL_AUDIODRIVER="$2" "$bench" --benchmark_format=console 2>/dev/null | grep '^BM_'
}

measure "SDL's dummy driver" dummy
sound_start_pulseaudio
measure "PulseAudio" pulseaudio
sound_stop_server
sound_start_pipewire
measure "PipeWire, SDL's PipeWire driver" pipewire
measure "PipeWire through pipewire-pulse" pulseaudio
sound_stop_server
