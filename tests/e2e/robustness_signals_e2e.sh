# SIGTERM and SIGINT at every stage of the real program, run on a pseudo-terminal as from a
# shell: before the window is up, in the start-up pause, while typing, at the page prompt, at the
# end-of-text prompt, on the file-missing screen and at the fatal report's key prompt. Each must
# end with exit status 0 (1 after the fatal report), the terminal cleared and homed as the
# program's last output, and the terminal's settings as they were before the program started.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

clear_home=$'\e[H\e[2J'
# The terminal turns each line feed into CR LF, so the program's CR LF arrives as CR CR LF.
key_prompt_end=$'Hit any key to return to system\r\r\n'
pty_runner="$(dirname "$0")/pty_runner.py"

result="$E2E_WORK/result.txt"
pidfile="$E2E_WORK/pty.pid"
runner_pid=""

# pty_start [RUNNER OPTIONS...]: the program on a pty in $E2E_WORK/run, in the background.
pty_start() {
    rm -f "$result" "$result.out" "$pidfile"
    python3 "$pty_runner" "$E2E_WORK/run" "$result" "$pidfile" "$@" -- "$E2E_PROGRAM" \
        2>"$E2E_WORK/stderr.txt" &
    runner_pid=$!
    local tries
    for tries in $(seq 100); do
        [ -s "$pidfile" ] && break
        sleep 0.05
    done
    E2E_PID="$(cat "$pidfile")"
}

# pty_check STAGE SIGNAL [ENDING [STATUS]]: waits for the run to end and checks its status (by
# default 0), its terminal settings and the end of its output (by default the clear-and-home
# sequence).
pty_check() {
    local stage="$1" signal="$2" ending="${3:-$clear_home}" expected="${4:-0}"
    wait "$runner_pid" || e2e_fail "$stage: the pty runner failed"
    E2E_PID=""
    local status same output
    status="$(sed -n 's/^status=//p' "$result")"
    same="$(sed -n 's/^same_settings=//p' "$result")"
    output="$(cat "$result.out"; printf x)"
    output="${output%x}"
    [ "$status" = "$expected" ] || e2e_fail "$stage, SIG$signal: exit status $status"
    [ "$same" = 1 ] || e2e_fail "$stage, SIG$signal: terminal settings changed"
    [ "${output: -${#ending}}" = "$ending" ] ||
        e2e_fail "$stage, SIG$signal: output ends $(tail -c 60 "$result.out" | od -c | head -4)"
    e2e_log "$stage, SIG$signal: exit $status, terminal restored"
}

# stage_window: finds the window of the run just started (the pty runner's program).
stage_window() {
    e2e_find_window 20
}

mkdir -p "$E2E_WORK/run"
long_line="$(printf 'L%.0s' $(seq 70))"
for signal in TERM INT; do
    printf 'Rivi\r\n' >"$E2E_WORK/run/teksti.txt"

    # Before the window is up: SDL and the window are still starting.
    pty_start
    sleep 0.1
    kill "-$signal" "$E2E_PID"
    pty_check "start-up" "$signal"

    # The start-up pause: the window is there, still blank.
    pty_start
    stage_window
    kill "-$signal" "$E2E_PID"
    pty_check "start-up pause" "$signal"

    # Typing a long line.
    printf '%s\r\n' "$long_line" >"$E2E_WORK/run/teksti.txt"
    pty_start
    stage_window
    e2e_wait_until 20 "typing under way" e2e_cell_colour_is 4 2 4
    kill "-$signal" "$E2E_PID"
    pty_check "typing" "$signal"

    # The page prompt after 22 short lines.
    for i in $(seq 23); do printf 'r\r\n'; done >"$E2E_WORK/run/teksti.txt"
    pty_start
    stage_window
    e2e_wait_until 40 "the page prompt" e2e_cell_colour_is 27 1 10
    kill "-$signal" "$E2E_PID"
    pty_check "page prompt" "$signal"

    # The end-of-text prompt.
    printf 'r\r\n' >"$E2E_WORK/run/teksti.txt"
    pty_start
    stage_window
    e2e_wait_until 20 "the end-of-text prompt" e2e_cell_colour_is 5 1 10
    kill "-$signal" "$E2E_PID"
    pty_check "end-of-text prompt" "$signal"

    # The file-missing screen.
    rm -f "$E2E_WORK/run/teksti.txt"
    pty_start
    stage_window
    e2e_wait_until 20 "the file-missing message" e2e_cell_colour_is 1 1 10
    kill "-$signal" "$E2E_PID"
    pty_check "file missing" "$signal"

    # No display: the fatal report and its key prompt, in raw mode, on the terminal. The report
    # stays visible: nothing clears the terminal after it. The fatal end's status is 1.
    printf 'Rivi\r\n' >"$E2E_WORK/run/teksti.txt"
    saved_display="$DISPLAY"
    unset DISPLAY
    pty_start --signal-on "Hit any key" "$signal"
    pty_check "fatal key prompt" "$signal" "$key_prompt_end" 1
    grep -q "Illegal function call in line 0" "$result.out" ||
        e2e_fail "fatal key prompt: no report"
    export DISPLAY="$saved_display"
done

# The fatal report's key prompt ended by a key, as a user would.
unset DISPLAY
pty_start --key-on "Hit any key" x
pty_check "fatal key prompt, a key" "none" "$key_prompt_end" 1

e2e_pass
