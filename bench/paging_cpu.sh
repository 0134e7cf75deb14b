#!/usr/bin/env bash
# CPU time over wall time of the real program in Xvfb: while it types a page at the start speed,
# and while it waits at the end-of-text prompt. Prints one line per phase. Targets: under 3 %
# of one core paging, under 0.5 % at a prompt.
# Usage: bench/paging_cpu.sh [SUNVAROLMI [TOOLS_DIR [SECONDS]]] (defaults: the build/ tree, 10 s)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
seconds="${3:-10}"
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display
ticks_per_second=$(getconf CLK_TCK)

# utime + stime in clock ticks of the process's threads in three groups: the main (window)
# thread, the GL renderer's worker threads (llvmpipe under Xvfb), and all the others (presenter,
# tone ticker, signals).
cpu_ticks() {
    local pid="$1" task
    for task in /proc/"$pid"/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(cat "$task/comm" 2>/dev/null)" \
            "$(awk '{ print $14 + $15 }' "$task/stat" 2>/dev/null)"
    done | awk -v pid="$pid" '
        $1 == pid { main += $3; next }
        $2 ~ /^llvmpipe/ { render += $3; next }
        { other += $3 }
        END { printf "%d %d %d\n", main, render, other }'
}

# measure NAME: samples the running program for $seconds and prints its share of one core.
measure() {
    local before after start end
    before=$(cpu_ticks "$E2E_PID")
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks "$E2E_PID")
    end=$(date +%s.%N)
    awk -v name="$1" -v before="$before" -v after="$after" -v hz="$ticks_per_second" \
        -v wall="$(echo "$end - $start" | bc)" '
        function share(ticks) { return 100 * ticks / hz / wall }
        BEGIN {
            split(before, b, " "); split(after, a, " ")
            main = a[1] - b[1]; render = a[2] - b[2]; other = a[3] - b[3]
            printf "%-8s %.2f s wall: total %.2f %%, window thread %.2f %%, renderer workers " \
                   "%.2f %%, presenter and the rest %.2f %%\n",
                   name, wall, share(main + render + other), share(main), share(render),
                   share(other)
        }'
}

run_phase() {
    local name="$1" text="$2"
    mkdir -p "$E2E_WORK/$name"
    printf '%s' "$text" >"$E2E_WORK/$name/teksti.txt"
    e2e_start "$E2E_WORK/$name" "$E2E_PROGRAM"
    e2e_find_window
    sleep 2  # past the start-up pause
    measure "$name"
    e2e_key Escape
    e2e_wait_exit 10
}

long_line=$(printf 'Sunvarolmin kes%.0s' 1; printf 'a%.0s' $(seq 60))
page=""
for n in $(seq 22); do page+="$long_line"$'\r\n'; done
run_phase paging "$page"
run_phase prompt ""
