#!/usr/bin/env bash
# What filling the screen costs while typing: the real program in full screen under evilwm in
# Xvfb, typing at 2560, with the picture filling the screen (sharp scaling, the default) and at
# whole factors (--scale whole), side by side in one run, rounds alternating so that the
# machine's load falls on both alike. Prints each round's CPU share and the ratio of the sums;
# the target is a fill costing at most 1.5 times the whole factors.
# Usage: bench/full_screen_cost.sh [SUNVAROLMI [TOOLS_DIR [SECONDS [SCREEN [ROUNDS]]]]]
# (defaults: the build/ tree, 8 s, 1920x1080, 3 rounds)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
seconds="${3:-8}"
screen="${4:-1920x1080}"
rounds="${5:-3}"
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display "$screen"
e2e_start_window_manager
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }  # utime + stime

# Long lines, more than $seconds at 2560 types.
line="Naputus jatkuu rivilta toiselle, kunnes mittaus on valmis ja ohjelma lopetetaan."
for _ in $(seq 22); do printf '%s\r\n' "${line:0:79}"; done >"$E2E_WORK/talk.txt"

# run_round SCALE: the program's CPU ticks over $seconds of typing, printed as a share too.
declare -A total=([fill]=0 [whole]=0)
run_round() {
    local before after
    e2e_start "$E2E_WORK" "$E2E_PROGRAM" --fullscreen --scale "$1" --speed 2560 talk.txt
    e2e_find_window
    sleep 1  # full screen granted and the first page begun
    before=$(cpu_ticks "$E2E_PID")
    sleep "$seconds"
    after=$(cpu_ticks "$E2E_PID")
    e2e_key Escape
    e2e_wait_exit 10
    total[$1]=$((total[$1] + after - before))
    awk -v name="$1" -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
        'BEGIN { printf "%-6s %s: %.2f %% of a core\n", name, "'"$screen"'", 100 * t / hz / s }'
}
for _ in $(seq "$rounds"); do
    run_round whole
    run_round fill
done
awk -v f="${total[fill]}" -v w="${total[whole]}" \
    'BEGIN { printf "fill / whole: %.2f (target at most 1.5)\n", (w > 0 ? f / w : 0) }'
