# SIGTERM and SIGINT at every stage of the real program, run on a pseudo-terminal as from a
# shell: before the window is up, in the start-up pause, while typing, at the page prompt, at the
# end-of-text prompt, on the file-missing screen and at the fatal report's key prompt. Each must
# end with exit status 0 (1 after the fatal report), the terminal cleared and homed as the
# program's last output, and the terminal's settings as they were before the program started.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

# stage_window: finds the window of the run just started (the pty runner's program).
stage_window() {
    e2e_find_window 20
}

mkdir -p "$E2E_PTY_DIR"
long_line="$(printf 'L%.0s' $(seq 70))"
for signal in TERM INT; do
    printf 'Rivi\r\n' >"$E2E_PTY_DIR/teksti.txt"

    # Before the window is up: SDL and the window are still starting.
    e2e_pty_start
    sleep 0.1
    kill "-$signal" "$E2E_PID"
    e2e_pty_check "start-up, SIG$signal" 0

    # The start-up pause: the window is there, still blank.
    e2e_pty_start
    stage_window
    kill "-$signal" "$E2E_PID"
    e2e_pty_check "start-up pause, SIG$signal" 0

    # Typing a long line.
    printf '%s\r\n' "$long_line" >"$E2E_PTY_DIR/teksti.txt"
    e2e_pty_start
    stage_window
    e2e_wait_until 20 "typing under way" e2e_cell_colour_is 4 2 4
    kill "-$signal" "$E2E_PID"
    e2e_pty_check "typing, SIG$signal" 0

    # The page prompt after 22 short lines.
    for i in $(seq 23); do printf 'r\r\n'; done >"$E2E_PTY_DIR/teksti.txt"
    e2e_pty_start
    stage_window
    e2e_wait_until 40 "the page prompt" e2e_cell_colour_is 27 1 10
    kill "-$signal" "$E2E_PID"
    e2e_pty_check "page prompt, SIG$signal" 0

    # The end-of-text prompt.
    printf 'r\r\n' >"$E2E_PTY_DIR/teksti.txt"
    e2e_pty_start
    stage_window
    e2e_wait_until 20 "the end-of-text prompt" e2e_cell_colour_is 5 1 10
    kill "-$signal" "$E2E_PID"
    e2e_pty_check "end-of-text prompt, SIG$signal" 0

    # The file-missing screen.
    rm -f "$E2E_PTY_DIR/teksti.txt"
    e2e_pty_start
    stage_window
    e2e_wait_until 20 "the file-missing message" e2e_cell_colour_is 1 1 10
    kill "-$signal" "$E2E_PID"
    e2e_pty_check "file missing, SIG$signal" 0

    # No display: the fatal report and its key prompt, in raw mode, on the terminal. The report
    # stays visible: nothing clears the terminal after it. The fatal end's status is 1.
    printf 'Rivi\r\n' >"$E2E_PTY_DIR/teksti.txt"
    saved_display="$DISPLAY"
    unset DISPLAY
    e2e_pty_start --signal-on "Hit any key" "$signal"
    e2e_pty_check "fatal key prompt, SIG$signal" 1 "$E2E_KEY_PROMPT_END"
    grep -q "Illegal function call in line 0" "$E2E_PTY_RESULT.out" ||
        e2e_fail "fatal key prompt: no report"
    export DISPLAY="$saved_display"
done

# The fatal report's key prompt ended by a key, as a user would.
unset DISPLAY
e2e_pty_start --key-on "Hit any key" x
e2e_pty_check "fatal key prompt, a key" 1 "$E2E_KEY_PROMPT_END"

e2e_pass
