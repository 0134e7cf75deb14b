# Quit while a FILE is read: a sparse file of a terabyte of NUL bytes, which gives no line for
# as long as it is read, given by name and as teksti.txt behind options alone. A real ESC press
# to the window, SIGTERM and SIGINT each end the run within a few seconds with status 0 and
# nothing on the standard error (the exit guard's "hung" line would show there).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

mkdir -p "$E2E_WORK/run"
truncate -s 1T "$E2E_WORK/run/teksti.txt"

header_shown() { [ "$(e2e_read text 2 40 7)" = "Sivu: 1" ]; }

# reading ARGS...: the program on the huge file, its window found and the start-up pause (at
# most 20 delay units of 67 ms) over, so that the read of page 1's first line is under way;
# the header printed before the read shows while it runs.
reading() {
    e2e_start "$E2E_WORK/run" "$E2E_PROGRAM" "$@"
    e2e_find_window
    sleep 2.5
    e2e_wait_until 5 "$*: page 1's header during the read" header_shown
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "$*: the program ended before the quit"
}

# ended HOW: the run ends within 5 s, orderly.
ended() {
    e2e_wait_exit 5
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$1: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "$1: stderr $(cat "$E2E_WORK/stderr.txt")"
    e2e_log "$1: ended"
}

reading teksti.txt
e2e_key Escape
ended "ESC, FILE given"

reading --clicks
e2e_key Escape
ended "ESC, options alone"

for signal in TERM INT; do
    reading teksti.txt
    kill -s "$signal" "$E2E_PID"
    ended "SIG$signal"
done

e2e_pass
