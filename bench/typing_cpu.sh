#!/usr/bin/env bash
# CPU time over wall time of the real program in Xvfb while it types: at the start speed 300,
# at the highest speed 2560 (reached with the right arrow), and at 2560 with clicks on. Prints
# one line per phase. Targets: under 3 % of one core at 300, under 8 % at 2560.
# Usage: bench/typing_cpu.sh [SUNVAROLMI [TOOLS_DIR [SECONDS]]] (defaults: the build/ tree, 8 s)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
seconds="${3:-8}"
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display
ticks_per_second=$(getconf CLK_TCK)
steps_to_top_speed=23  # 300 + 23 x 100 passes 2560, where the speed stops

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # utime + stime
# The same for the threads of a software GL driver (Mesa's llvmpipe), which in Xvfb draw what
# the window presents: the part of the figure that a desktop's graphics card would take over.
gl_ticks() {
    cat /proc/"$1"/task/*/stat 2>/dev/null |
        awk '$2 ~ /^\(llvmpipe/ { sum += $14 + $15 } END { print sum + 0 }'
}

measure() {  # NAME: the running program's share of one core over $seconds
    local before after gl_before gl_after start end
    before=$(cpu_ticks "$E2E_PID")
    gl_before=$(gl_ticks "$E2E_PID")
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks "$E2E_PID")
    gl_after=$(gl_ticks "$E2E_PID")
    end=$(date +%s.%N)
    awk -v name="$1" -v ticks=$((after - before)) -v gl=$((gl_after - gl_before)) \
        -v hz="$ticks_per_second" -v start="$start" -v end="$end" 'BEGIN { wall = end - start
            printf "%-16s cpu %.2f s over %.2f s wall: %.2f %% (software GL threads %.2f %%)\n",
                   name, ticks / hz, wall, 100 * ticks / hz / wall, 100 * gl / hz / wall }'
}

# A page of long lines: more than the fastest phase types in $seconds.
line="Naputus jatkuu rivilta toiselle, kunnes mittaus on valmis ja ohjelma lopetetaan."
line=${line:0:79}
page=""
for _ in $(seq 22); do page+="$line"$'\r\n'; done
printf '%s' "$page" >"$E2E_WORK/teksti.txt"

# run_phase NAME KEYS...: starts the program, waits until it types, sends the keys, measures.
run_phase() {
    local name="$1"
    shift
    e2e_start "$E2E_WORK" "$E2E_PROGRAM"
    e2e_find_window
    e2e_wait_until 20 "typing started" e2e_cell_colour_is 4 1 4
    if [ $# -gt 0 ]; then
        e2e_key "$@"
        # The gauge reaches x 628 at the highest speed only.
        e2e_wait_until 20 "the highest speed" eval '[ "$(e2e_read pixel 628 25)" = 4 ]'
    fi
    measure "$name"
    e2e_key Escape
    e2e_wait_exit 10
}

rights=()
for _ in $(seq $steps_to_top_speed); do rights+=(Right); done
run_phase "speed 300"
run_phase "speed 2560" "${rights[@]}"
run_phase "2560, clicks on" "${rights[@]}" space
