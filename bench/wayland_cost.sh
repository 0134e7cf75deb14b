#!/usr/bin/env bash
# What typing at the top speed costs on native Wayland against X11: the real program on a
# headless sway (as nobody, drawn by pixman) with SDL_VIDEODRIVER=wayland, and in Xvfb. For each:
# wake-ups a second (voluntary context switches of all threads), CPU share, threads and memory,
# over SECONDS once the typing runs. On native Wayland the window paints its own shared-memory
# buffers; docs/performance.md's figures for SDL's OpenGL fallback (on llvmpipe, with LP_NUM_THREADS as
# the environment gives it, 0 when unset) are of a program from before those buffers.
# Goal: native Wayland within 3 times X11's CPU share and wake-ups.
# SPEEDS (default 2560) measures at each of those typing speeds, with the wake-ups per character
# (a character every 20 / speed seconds).
# Usage: bench/wayland_cost.sh [SUNVAROLMI [SECONDS [SPEEDS]]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "${1:-$top/build/desktop/sunvarolmi}")
seconds="${2:-3}"
speeds="${3:-2560}"
work=$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-wayland-cost.XXXXXX")
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; rm -rf "$work"' EXIT
chmod 711 "$work"
runtime="$work/wayland"
mkdir "$runtime"
chown nobody "$runtime"
chmod 700 "$runtime"
printf 'output HEADLESS-1 resolution 1400x1100\n' >"$runtime/sway.conf"
chmod 644 "$runtime/sway.conf"
setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups env -i PATH="$PATH" \
    HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 sway -c "$runtime/sway.conf" >"$work/sway.txt" 2>&1 &
pids+=($!)
Xvfb -displayfd 3 -screen 0 1400x1100x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && ls "$runtime"/wayland-? >/dev/null 2>&1 && break
    sleep 0.1
done
line="Naputus jatkuu rivilta toiselle, kunnes mittaus on valmis ja ohjelma lopetetaan."
for _ in $(seq 400); do printf '%s\r\n' "${line:0:79}"; done >"$work/long.txt"

switches() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt/ { s += $2 } END { print s }'; }
cpu_ticks() { awk '{ print $14 + $15 }' /proc/"$1"/stat; }

measure() {  # NAME SPEED ENV...
    local name="$1" speed="$2" pid s0 c0 s1 c1 threads rss hz
    shift 2
    (cd "$work" && exec env "$@" SDL_AUDIODRIVER=dummy "$program" --speed "$speed" long.txt \
        >/dev/null 2>&1) &
    pid=$!
    sleep 2.5  # the window open and the typing under way
    s0=$(switches "$pid") c0=$(cpu_ticks "$pid") threads=$(ls /proc/"$pid"/task | wc -l)
    sleep "$seconds"
    s1=$(switches "$pid") c1=$(cpu_ticks "$pid")
    rss=$(awk '/^VmRSS/ { print $2 }' /proc/"$pid"/status)
    hz=$(getconf CLK_TCK)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    awk -v n="$name" -v w=$((s1 - s0)) -v c=$((c1 - c0)) -v s="$seconds" -v hz="$hz" \
        -v t="$threads" -v r="$rss" -v v="$speed" 'BEGIN {
            printf "%-22s %4d: %5.0f wake-ups/s (%.2f a character) %5.1f %% CPU %3d threads %6.1f MB\n",
                n, v, w / s, w / s / (v / 20), 100 * c / hz / s, t, r / 1024 }'
}

for speed in $speeds; do
    measure "X11 (Xvfb)" "$speed" DISPLAY=":$(head -n 1 "$work/display")"
    measure "native Wayland (sway)" "$speed" XDG_RUNTIME_DIR="$runtime" \
        WAYLAND_DISPLAY="$(cd "$runtime" && ls wayland-? | head -n 1)" SDL_VIDEODRIVER=wayland
done
