# Load on the real window: a flood of key presses, then window resizes and full-screen toggles
# (Alt+Enter) while the program types. Nothing may crash or grow (descriptors, threads, memory),
# the presses that are kept must come out in the order they were pressed, and after the storm the
# picture must be whole. CI floods 2,000 presses; bench/load_key_flood.sh runs 100,000 through
# this same script (SUNVAROLMI_FLOOD_PRESSES).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

presses="${SUNVAROLMI_FLOOD_PRESSES:-2000}"
resizes="${SUNVAROLMI_RESIZES:-200}"
toggles="${SUNVAROLMI_TOGGLES:-20}"
rss_slack_kb=16384  # a resize may leave a bigger back buffer behind; a leak per press would not fit
# A program built with AddressSanitizer keeps freed memory in quarantine, so its memory grows by
# design; there the leak check at its exit (a non-zero status) stands in for the memory figure.
sanitized=0
if ldd "$E2E_PROGRAM" 2>/dev/null | grep -q 'libasan'; then sanitized=1; fi

# resources PID: "descriptors threads rss_kb" of a running process.
resources() {
    local fds threads rss
    fds="$(ls "/proc/$1/fd" | wc -l)"
    threads="$(awk '/^Threads:/ {print $2}' "/proc/$1/status")"
    rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$1/status")"
    echo "$fds $threads $rss"
}

# expect_flat STAGE BEFORE AFTER: same descriptors and threads, memory within the slack.
expect_flat() {
    local stage="$1"
    read -r fds0 threads0 rss0 <<<"$2"
    read -r fds1 threads1 rss1 <<<"$3"
    e2e_log "$stage: descriptors $fds0 -> $fds1, threads $threads0 -> $threads1, RSS $rss0 -> $rss1 kB"
    [ "$fds1" -eq "$fds0" ] || e2e_fail "$stage: descriptors grew from $fds0 to $fds1"
    [ "$threads1" -eq "$threads0" ] || e2e_fail "$stage: threads grew from $threads0 to $threads1"
    [ "$sanitized" -eq 1 ] || [ "$rss1" -le $((rss0 + rss_slack_kb)) ] ||
        e2e_fail "$stage: memory grew from $rss0 to $rss1 kB"
}

# flood COUNT: COUNT presses of the 36 lower-case letters and digits in turn, each three times
# running, as fast as xdotool sends them. Keys that need no modifier, so xdotool never remaps a
# key code under the program's feet. Runs of three let the order be checked even when most
# presses were dropped: the kept ones must still climb through the alphabet.
alphabet="abcdefghijklmnopqrstuvwxyz0123456789"
run_length=3
flood() {
    local count="$1" cycle=() keys=() i
    for ((i = 0; i < ${#alphabet}; i++)); do
        cycle+=("${alphabet:i:1}" "${alphabet:i:1}" "${alphabet:i:1}")
    done
    for ((i = 0; i < count; i++)); do keys+=("${cycle[i % ${#cycle[@]}]}"); done
    local chunk=4000 at
    for ((at = 0; at < count; at += chunk)); do
        xdotool key --delay 0 "${keys[@]:at:chunk}" || e2e_fail "xdotool key"
    done
}

# settled_rows FIRST LAST: waits until two screenshots a moment apart are the same and show the
# marker (ENTER, 0D) on one of the rows, then prints the results of the rows, one per line.
settled_rows() {
    local deadline=$(($(date +%s) + 60)) row
    while [ "$(date +%s)" -lt "$deadline" ]; do
        e2e_shot
        sleep 0.5
        e2e_shot "$E2E_WORK/again.png"
        if cmp -s "$E2E_SHOT" "$E2E_WORK/again.png"; then
            local shown=()
            for row in $(seq "$1" "$2"); do shown+=("$(e2e_read text "$row" 1 2)"); done
            if printf '%s\n' "${shown[@]}" | grep -qx 0D; then
                printf '%s\n' "${shown[@]}"
                return 0
            fi
        fi
    done
    e2e_fail "the demo did not settle showing the marker"
}

# --- The key results in order: the demo program shows every poll_key result on its own row.
e2e_start "$E2E_WORK" "$E2E_TOOLS/console_demo_tool"
e2e_find_window
e2e_wait_until 10 "the demo's text" e2e_row_is 4 "Keys:"
flood 200  # the first presses load what SDL loads once
sleep 1
before="$(resources "$E2E_PID")"
flood "$presses"
sleep 2
e2e_key Return  # a marker after the flood: the newest row
mapfile -t rows < <(settled_rows 6 29)
[ "${#rows[@]}" -eq 24 ] || e2e_fail "rows of the demo: ${rows[*]}"
expect_flat "flood of $presses presses" "$before" "$(resources "$E2E_PID")"
python3 - "$alphabet" "$run_length" "${rows[@]}" <<'PYTHON' ||
import sys
alphabet, run_length, rows = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
# The newest result is the marker (ENTER, 0D); the rows after it hold the oldest results.
if "0D" not in rows:
    sys.exit("no marker row: %s" % rows)
at = rows.index("0D")
ordered = rows[at + 1:] + rows[:at]
positions = []
for hex_result in ordered:
    character = chr(int(hex_result, 16))
    if character not in alphabet:
        sys.exit("unexpected result %s in %s" % (hex_result, ordered))
    positions.append(alphabet.index(character))
steps = [(b - a) % len(alphabet) for a, b in zip(positions, positions[1:])]
# Every kept press follows the one before it in the pressed order: the same letter (its run) or
# a later one. Presses may have been dropped (a full queue), but a letter shown more often in a
# row than it was pressed is a doubled press, and a span of the whole alphabet could hide a
# step backwards.
longest_run, run = 1, 1
for step in steps:
    run = run + 1 if step == 0 else 1
    longest_run = max(longest_run, run)
if longest_run > run_length or sum(steps) >= len(alphabet):
    sys.exit("order broken: %s" % ordered)
print("kept presses in order: the last %d shown span %d letters" % (
    len(ordered), sum(steps) + 1), file=sys.stderr)
PYTHON
    e2e_fail "the kept presses are out of order"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "demo: exit status $E2E_STATUS"

# --- The real program typing through a flood, resizes and full-screen toggles, with clicks on:
# SDL's disk driver stands in for a sound card, so the audio callback runs on its own thread.
lines=()
for i in $(seq -w 1 22); do lines+=("Rivi $i: kirjaimia ja numeroita 0123456789 $i"); done
printf '%s\r\n' "${lines[@]}" >"$E2E_WORK/teksti.txt"
audio="$E2E_WORK/audio.raw"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 20 "typing under way" e2e_cell_colour_is 4 1 4
e2e_key space
flood 100
sleep 2
before="$(resources "$E2E_PID")"
flood "$presses"
sleep 3  # the typist takes one key per character: let it drain the full queue
expect_flat "typing through $presses presses" "$before" "$(resources "$E2E_PID")"

# resize_storm FIRST LAST: resizes FIRST to LAST, a full-screen toggle every so many of them.
resize_storm() {
    local i
    for ((i = $1; i <= $2; i++)); do
        xdotool windowsize "$E2E_WINDOW" $((640 + (i * 97) % 760)) $((480 + (i * 61) % 620)) ||
            e2e_fail "resize $i"
        if ((toggles > 0 && i % (resizes / toggles) == 0)); then
            xdotool key alt+Return || e2e_fail "Alt+Enter"
        fi
    done
    sleep 1
    xdotool windowsize "$E2E_WINDOW" 1280 960
    sleep 1
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended during the resizes"
}
# The first half sizes the back buffers for the largest window; the second must not add.
resize_storm 1 $((resizes / 2))
before="$(resources "$E2E_PID")"
resize_storm $((resizes / 2 + 1)) "$resizes"
expect_flat "$resizes resizes and $toggles full-screen toggles" "$before" "$(resources "$E2E_PID")"
e2e_shot
e2e_log "after the resizes: geometry $(e2e_read geometry)"

# Faster, to the end of the page: the typist takes one arrow per character.
for i in $(seq 25); do xdotool key Right; sleep 0.1; done
e2e_wait_until 120 "the page prompt" e2e_cell_colour_is 27 1 10
xdotool windowsize "$E2E_WINDOW" 1280 960
sleep 1
e2e_shot
[ "$(e2e_read geometry)" = "1280 960 2 0 0" ] || e2e_fail "window geometry $(e2e_read geometry)"
[ "$(e2e_read text 1 5 29)" = "$E2E_TITLE" ] || e2e_fail "header: $(e2e_read text 1)"
for i in $(seq 0 21); do
    e2e_row_is $((4 + i)) "${lines[$i]}" || e2e_fail "row $((4 + i)): $(e2e_read text $((4 + i)))"
    e2e_cell_colour_is $((4 + i)) 1 4 || e2e_fail "row $((4 + i)) not red"
done
[ "$(e2e_read count -1)" = "0" ] || e2e_fail "pixels outside the 16 colours"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
# The clicks sounded: the device's output holds samples that are not silence.
[ -s "$audio" ] && [ -n "$(tr -d '\0' <"$audio" | head -c 1)" ] || e2e_fail "no click was heard"
e2e_pass
