#!/usr/bin/env bash
# The real-server sound lanes (tests/e2e/sound_*_e2e.sh) run RUNS times each in a row on a busy
# machine, and the failures counted: a lane that passes only on a quiet machine is a fault of
# the lane or of the program. BUSY busy loops a core run beside them (default 3); with CORES
# (a taskset list such as 0,1) the lanes and the busy loops share only those cores, as on a
# two-core CI machine. Goal: 0 failures. A failed run's log is kept.
# Usage: bench/sound_lanes.sh [BUILD_DIR [RUNS [BUSY [CORES]]]]
#   (defaults: the build/ tree, 20 runs, 3 busy loops a core, every core)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build}"
runs="${2:-20}"
busy="${3:-3}"
cores="${4:-}"
logs=$(mktemp -d /tmp/sunvarolmi-sound-lanes.XXXXXX)
pin=()
count=$(nproc)
if [ -n "$cores" ]; then
    pin=(taskset -c "$cores")
    count=$(awk -F, '{ n = 0; for (i = 1; i <= NF; i++) { split($i, r, "-"); n += (r[2] == "" ? 1 : r[2] - r[1] + 1) } print n }' <<<"$cores")
fi
loops=()
stop_loops() { [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null; }
trap stop_loops EXIT
for _ in $(seq $((busy * count))); do
    "${pin[@]}" sh -c 'while :; do :; done' &
    loops+=($!)
done
echo "$((busy * count)) busy loops on ${cores:-all $count} cores; $runs runs a lane; logs in $logs"
total=0
for lane in sound_none sound_pulseaudio sound_pipewire; do
    failures=0
    start=$(date +%s)
    for run in $(seq "$runs"); do
        log="$logs/$lane-$run.log"
        if "${pin[@]}" bash "$top/tests/e2e/$lane"_e2e.sh "$build/desktop/sunvarolmi" \
            "$build/e2e-tools" >"$log" 2>&1; then
            rm -f "$log"
        else
            failures=$((failures + 1))
            echo "  $lane run $run: $(grep -m1 'FAIL' "$log" || echo 'failed')"
        fi
    done
    echo "$lane: $failures of $runs failed ($(($(date +%s) - start)) s)"
    total=$((total + failures))
done
echo "failures: $total"
[ "$total" -eq 0 ]
