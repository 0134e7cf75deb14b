#!/usr/bin/env bash
# How long the real program takes from SIGTERM to its end, at the stages where it used to be
# deaf to the request: reading a terabyte of NUL bytes (a sparse file), SDL waiting for an X
# server that never answers, and, for comparison, typing. Each stage RUNS times; prints the
# slowest and the median in milliseconds, and the exit statuses seen. The aim is under 100 ms.
# Usage: bench/quit_latency.sh [SUNVAROLMI [TOOLS_DIR [RUNS]]] (defaults: build/, 10)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
runs="${3:-10}"
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display
real_display="$DISPLAY"

e2e_start_silent_x_server
silent_display="$E2E_SILENT_DISPLAY"

# measure STAGE: starts the program, waits for the stage, sends SIGTERM, times the end.
measure() {
    local stage="$1" times=() statuses="" i start end
    for i in $(seq "$runs"); do
        case "$stage" in
            nul_bytes) truncate -s 1T "$E2E_WORK/teksti.txt" ;;
            *) printf '%s\r\n' "$(printf 'L%.0s' $(seq 70))" >"$E2E_WORK/teksti.txt" ;;
        esac
        if [ "$stage" = silent_x_server ]; then export DISPLAY="$silent_display"; fi
        e2e_start "$E2E_WORK" "$E2E_PROGRAM"
        case "$stage" in
            silent_x_server) sleep 1 ;;
            nul_bytes) e2e_find_window; sleep 2 ;;
            typing) e2e_find_window; e2e_wait_until 20 "typing" e2e_cell_colour_is 4 2 4 ;;
        esac
        start=$(date +%s%N)
        kill -TERM "$E2E_PID"
        E2E_STATUS=0
        wait "$E2E_PID" || E2E_STATUS=$?
        end=$(date +%s%N)
        E2E_PID=""
        export DISPLAY="$real_display"
        times+=($(((end - start) / 1000000)))
        statuses="$statuses $E2E_STATUS"
    done
    printf '%s\n' "${times[@]}" | sort -n >"$E2E_WORK/times.txt"
    printf '%-16s slowest %4d ms, median %4d ms, statuses:%s\n' "$stage" \
        "$(tail -n 1 "$E2E_WORK/times.txt")" "$(sed -n "$(((runs + 1) / 2))p" "$E2E_WORK/times.txt")" \
        "$statuses"
}

for stage in typing nul_bytes silent_x_server; do measure "$stage"; done
