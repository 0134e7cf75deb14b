#!/usr/bin/env bash
# What the real program costs while nothing or little changes, in Xvfb with SDL's dummy audio
# driver (or the one named by SDL_AUDIODRIVER): wake-ups per second (voluntary context switches,
# from /proc/PID/task/*/status) at a page prompt, typing at the start speed of 300 and at the
# highest speed with clicks off, the presenter thread's typing at that speed with clicks on (the
# tone ring full), each thread's share, the window thread's CPU share while typing, and the time
# from ESC at a prompt to the process's end. Goals: 0 at the prompt, at most 40 at 300 (a
# terminal's own cost), at most 250 at 2560 with clicks off (SDL's floor, see docs/performance.md), at
# most 60 for the presenter with clicks on, under 0.5 % for the window thread, under 10 ms to
# the end.
# Usage: bench/wakeups.sh [SUNVAROLMI [TOOLS_DIR [SECONDS [RUNS]]]]
#   (defaults: the build/ tree, 5 s, 3 runs)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
seconds="${3:-5}"
runs="${4:-3}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display
steps_to_top_speed=23  # 300 + 23 x 100 passes 2560, where the speed stops

# per_thread PID: "name switches" of every thread
per_thread() {
    local status
    for status in /proc/"$1"/task/*/status; do
        awk '/^Name:/ { name = $2 } /^voluntary_ctxt_switches:/ { print FILENAME, name, $2 }' \
            "$status" 2>/dev/null || true
    done
}

# switches PID [NAME]: voluntary context switches of all the process's threads, or of the
# threads called NAME.
switches() {
    local status sum=0 count name
    for status in /proc/"$1"/task/*/status; do
        name=$(awk '/^Name:/ { print $2 }' "$status" 2>/dev/null) || continue
        [ -z "${2:-}" ] || [ "$name" = "$2" ] || continue
        count=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$status" 2>/dev/null) || continue
        sum=$((sum + ${count:-0}))
    done
    echo "$sum"
}
# The main (window) thread's time on a CPU in nanoseconds: the scheduler's own count, far finer
# than the clock ticks of /proc/PID/stat.
main_thread_ns() { awk '{ print $1 }' "/proc/$1/task/$1/schedstat"; }
now() { date +%s.%N; }

# per_second NAME BEFORE AFTER START END UNIT
per_second() {
    awk -v name="$1" -v n=$(($3 - $2)) -v s="$4" -v e="$5" -v unit="$6" \
        'BEGIN { printf "%-44s %8.1f %s\n", name, n / (e - s), unit }'
}

# The longest lines that fit, on two pages: more than the fastest phase types in $seconds.
line="Naputus jatkuu rivilta toiselle, kunnes mittaus on valmis ja ohjelma lopetetaan."
line=${line:0:79}
long_page=""
for _ in $(seq 22); do long_page+="$line"$'\r\n'; done
printf '%s%s' "$long_page" "$long_page" >"$E2E_WORK/long.txt"
# One-character lines show at once: the page prompt comes right after the start-up pause.
short_page=""
for _ in $(seq 22); do short_page+=$'a\r\n'; done
printf '%s%s' "$short_page" "$short_page" >"$E2E_WORK/short.txt"

start_on() {  # TEXT_FILE: the program on that text, its window found
    cp "$E2E_WORK/$1" "$E2E_WORK/teksti.txt"
    e2e_start "$E2E_WORK" "$E2E_PROGRAM"
    e2e_find_window
}
to_top_speed() {
    local rights=()
    for _ in $(seq $steps_to_top_speed); do rights+=(Right); done
    e2e_wait_until 20 "typing started" e2e_cell_colour_is 4 1 4
    e2e_key "${rights[@]}"
    e2e_wait_until 20 "the highest speed" eval '[ "$(e2e_read pixel 628 25)" = 4 ]'
}
end_program() {
    e2e_key Escape
    e2e_wait_exit 10
}

at_prompt() {
    start_on short.txt
    e2e_wait_until 20 "the page prompt" e2e_cell_colour_is 27 1 10
    sleep 1.5  # past the sound device's idle close
    local before after start end
    start=$(now); before=$(switches "$E2E_PID")
    sleep "$seconds"
    after=$(switches "$E2E_PID"); end=$(now)
    per_second "wake-ups/s at a page prompt" "$before" "$after" "$start" "$end" "/s"
    # ESC to the end of the process, seen through a pidfd the moment it exits.
    python3 - "$E2E_PID" "$DISPLAY" <<'PY'
import os, select, subprocess, sys, time
pid = int(sys.argv[1])
fd = os.pidfd_open(pid)
# xdotool's own start (connecting to the display) is timed apart and taken off.
began = time.monotonic()
subprocess.run(["xdotool", "getmouselocation"], check=True, stdout=subprocess.DEVNULL)
xdotool_alone = time.monotonic() - began
began = time.monotonic()
subprocess.Popen(["xdotool", "keydown", "Escape"])
select.select([fd], [], [], 10)
ended = time.monotonic()
subprocess.run(["xdotool", "keyup", "Escape"])
print("%-44s %8.1f ms (xdotool's own start %.1f ms taken off)" %
      ("ESC at a prompt to the process's end", (ended - began - xdotool_alone) * 1000,
       xdotool_alone * 1000))
PY
    e2e_wait_exit 10
}

typing() {  # SPEED NAME KEYS...: wake-ups of the process and its threads, the window's CPU
    local speed="$1" name="$2" b_main a_main start end
    shift 2
    start_on long.txt
    if [ "$speed" = 2560 ]; then
        to_top_speed
    else
        e2e_wait_until 20 "typing started" e2e_cell_colour_is 4 1 4
    fi
    if [ $# -gt 0 ]; then e2e_key "$@"; sleep 1; fi  # let the tone ring fill
    # Every figure below is over the same interval, from the first look to the last.
    start=$(now)
    per_thread "$E2E_PID" >"$E2E_WORK/threads-before"
    b_main=$(main_thread_ns "$E2E_PID")
    sleep "$seconds"
    per_thread "$E2E_PID" >"$E2E_WORK/threads-after"
    a_main=$(main_thread_ns "$E2E_PID")
    end=$(now)
    awk -v s="$start" -v e="$end" -v title="wake-ups/s typing at $speed, $name" '
        NR == FNR { before[$1] = $3; next }
        { n = $3 - before[$1]; if (n > 0) { total += n; thread[$2] += n } }
        END {
            printf "%-44s %8.1f /s\n", title, total / (e - s)
            for (t in thread) printf "    %-40s %8.1f /s\n", t " thread", thread[t] / (e - s)
        }' "$E2E_WORK/threads-before" "$E2E_WORK/threads-after"
    awk -v t=$((a_main - b_main)) -v s="$start" -v e="$end" \
        'BEGIN { printf "%-44s %8.2f %%\n", "  window thread CPU", 100 * t / 1e9 / (e - s) }'
    end_program
}

for run in $(seq "$runs"); do
    echo "-- run $run (audio driver $SDL_AUDIODRIVER)"
    at_prompt
    typing 300 "clicks off"
    typing 2560 "clicks off"
    typing 2560 "clicks on" space
done
