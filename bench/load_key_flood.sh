#!/usr/bin/env bash
# The key flood at full size: 100,000 presses into the real window (the demo program, whose kept
# presses must come out in order, and the real program while it types), then the resizes and
# full-screen toggles; descriptors, threads and memory must not grow. The same script as the
# end-to-end test, which CI runs with 2,000 presses. Takes a few minutes.
# Usage: bench/load_key_flood.sh [SUNVAROLMI [TOOLS_DIR [PRESSES]]] (defaults: build/, 100000)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
SUNVAROLMI_FLOOD_PRESSES="${3:-100000}" exec bash "$top/tests/e2e/robustness_load_e2e.sh" \
    "$program" "$tools"
