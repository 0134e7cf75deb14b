#!/usr/bin/env bash
# Starts the real program in Xvfb again and again, waits for the first typed character and ends
# it with ESC; counts the runs whose exit status is not 0 and prints what they wrote to stderr.
# Run several at once on two cores (taskset -c 0,1) to load the machine as CI's may be.
# Usage: bench/load_start_stop.sh [SUNVAROLMI [TOOLS_DIR [RUNS]]] (defaults: build/, 25)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
runs="${3:-25}"
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display
printf 'Rivi\r\n' >"$E2E_WORK/teksti.txt"
failures=0
for i in $(seq "$runs"); do
    e2e_start "$E2E_WORK" "$E2E_PROGRAM"
    e2e_find_window
    e2e_wait_until 20 "typing" e2e_cell_colour_is 4 1 4
    e2e_key Escape
    e2e_wait_exit 20
    if [ "$E2E_STATUS" -ne 0 ]; then
        failures=$((failures + 1))
        e2e_log "run $i: exit status $E2E_STATUS: $(head -c 300 "$E2E_WORK/stderr.txt" | tr '\n' ' ')"
    fi
done
e2e_log "$failures of $runs runs did not end with exit status 0"
[ "$failures" -eq 0 ] || e2e_fail "$failures of $runs runs failed"
e2e_pass
