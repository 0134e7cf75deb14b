#!/usr/bin/env bash
# The CPU an idle program costs: the real program waiting at its end-of-text prompt (an empty
# teksti.txt) and the console demo waiting for a key, each in its own Xvfb, measured from
# /proc/PID/stat over a few seconds. Target: under 1% of one core.
# Usage: bench/idle_cpu.sh [BUILD_DIR] [SECONDS]   (BUILD_DIR defaults to build/, SECONDS to 5)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$top/build}")
seconds="${2:-5}"
source "$top/tests/e2e/lib.sh"
e2e_init "$build/desktop/sunvarolmi" "$build/e2e-tools"
e2e_start_display

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {
    local what="$1" ticks_per_second before after
    ticks_per_second=$(getconf CLK_TCK)
    sleep 1  # let start-up work settle
    before=$(cpu_ticks "$E2E_PID")
    sleep "$seconds"
    after=$(cpu_ticks "$E2E_PID")
    awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v w="$what" \
        'BEGIN { printf "idle CPU, %s: %.2f%% of one core over %d s\n", w, 100 * t / hz / s, s }'
}

: >"$E2E_WORK/teksti.txt"
e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 20 "the end-of-text prompt" eval '[ -n "$(e2e_read text 3)" ]'
measure "program at the end-of-text prompt"
e2e_key Escape
e2e_wait_exit 10

e2e_start "$E2E_WORK" "$E2E_TOOLS/console_demo_tool"
e2e_find_window
e2e_wait_until 20 "the demo's text" e2e_row_is 4 "Keys:"
measure "console demo waiting for a key"
e2e_key Escape
e2e_wait_exit 10
