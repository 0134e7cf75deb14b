# The ends that an attack on the real program tried: keys typed into the fatal end's busy pause
# (never echoed), the other signals at its raw-mode key prompt (the terminal restored, the
# signal's own status), a standard output whose reader has gone, a quit request while SDL waits
# for an X server that never answers, while the X server is stopped and while the reader drops
# a terabyte of NUL bytes, the display lost (the window destroyed by another client, the client
# killed, the server killed: the orderly end, status 1, one line on the standard error), and a
# small stack and little memory (the program runs, or ends with one line and status 1, never a
# crash).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

run_dir="$E2E_PTY_DIR"
mkdir -p "$run_dir"
printf 'Rivi\r\n' >"$run_dir/teksti.txt"

# one_line_on_stderr STAGE: the program's standard error holds exactly one line.
one_line_on_stderr() {
    [ "$(wc -l <"$E2E_WORK/stderr.txt")" = 1 ] && [ -z "$(tail -c 1 "$E2E_WORK/stderr.txt" | tr -d '\n')" ] ||
        e2e_fail "$1: standard error is not one line: $(head -c 400 "$E2E_WORK/stderr.txt")"
    e2e_log "$1: $(cat "$E2E_WORK/stderr.txt")"
}

saved_display="$DISPLAY"

# --- The fatal end (no display) on a terminal. Its own status first, with the report in a file.
unset DISPLAY
fatal_status=0
(cd "$run_dir" && "$E2E_PROGRAM" </dev/null >/dev/null 2>&1) || fatal_status=$?
# A key typed as soon as the prompt shows, inside the busy pause: discarded, and never shown.
e2e_pty_start --type-on "Hit any key" q --key-on "Hit any key" x
e2e_pty_check "key in the busy pause" "$fatal_status" "$E2E_KEY_PROMPT_END"
# Signals that end the program at the raw-mode key prompt, in the busy pause and in the wait
# for the key after it: the terminal comes back first, and the status is the signal's. SIGPIPE
# is ignored: a key then ends the prompt as usual, with the fatal end's status. SIGHUP (the
# terminal closed) asks for the end as SIGTERM does: the prompt ends, with the fatal end's status.
for entry in "HUP|$fatal_status" "QUIT@1.5|-3" "USR2@1.5|-12" "PIPE@1.5|$fatal_status"; do
    IFS='|' read -r signal want <<<"$entry"
    options=(--signal-on "Hit any key" "$signal")
    ending="Hit any key to return to system"
    if [ "$signal" = PIPE@1.5 ]; then
        options+=(--key-on "Hit any key" x)
        ending="$E2E_KEY_PROMPT_END"
    fi
    [ "$signal" = HUP ] && ending="$E2E_KEY_PROMPT_END"
    e2e_pty_start "${options[@]}"
    e2e_pty_check "SIG$signal at the key prompt" "$want" "$ending"
done
# The report into a pipe whose reader has gone: the failed write is no crash, and the status is
# the fatal end's (the same as with the report in a file).
closed_status="$(cd "$run_dir" && python3 -c '
import os, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
print(subprocess.call([sys.argv[1]], stdin=subprocess.DEVNULL, stdout=write_end,
                      stderr=subprocess.DEVNULL))' "$E2E_PROGRAM")"
[ "$closed_status" = "$fatal_status" ] ||
    e2e_fail "report into a closed pipe: status $closed_status, not $fatal_status"
e2e_log "report into a closed pipe: status $closed_status"

# --- A quit request while SDL waits for an X server that accepts and never answers.
e2e_start_silent_x_server
silent_pid="$E2E_HELPER_PID"
export DISPLAY="$E2E_SILENT_DISPLAY"
e2e_pty_start
sleep 1  # SDL is waiting for the server's answer by now
kill -TERM "$E2E_PID"
e2e_pty_check "SIGTERM while SDL waits for the X server" 0
kill "$silent_pid" 2>/dev/null
export DISPLAY="$saved_display"

# --- A quit request while the X server is stopped: SDL blocks in it as the window closes.
e2e_pty_start
e2e_find_window 20
e2e_wait_until 20 "the page" e2e_row_is 4 "Rivi"
kill -STOP "$E2E_XVFB_PID"
kill -TERM "$E2E_PID"
e2e_pty_check "SIGTERM with the X server stopped" 0
kill -CONT "$E2E_XVFB_PID"

# --- A quit request, and ESC, while the reader drops a terabyte of NUL bytes (a sparse file).
truncate -s 1T "$run_dir/teksti.txt" || e2e_fail "no sparse file"
for ending in SIGTERM ESC; do
    e2e_pty_start
    e2e_find_window 20
    sleep 2  # past the start-up pause: reading
    if [ "$ending" = ESC ]; then e2e_key Escape; else kill -TERM "$E2E_PID"; fi
    e2e_pty_check "$ending while reading NUL bytes" 0
done
printf 'Rivi\r\n' >"$run_dir/teksti.txt"

# --- A small stack and little memory. Under a sanitizer the limits say nothing (it reserves
# terabytes of address space and keeps shadow stacks), so those runs are left out there.
if ldd "$E2E_PROGRAM" | grep -qE 'lib(a|t)san'; then
    e2e_log "sanitized program: no stack or memory limits"
else
    e2e_pty_start -- bash -c 'ulimit -s 256 && exec "$0"' "$E2E_PROGRAM"
    e2e_find_window 20
    e2e_wait_until 20 "the page under ulimit -s 256" e2e_row_is 4 "Rivi"
    e2e_key Escape
    e2e_pty_check "ulimit -s 256" 0
    for megabytes in 30 38 45; do
        e2e_pty_start -- bash -c 'ulimit -v $(($1 * 1024)) && exec "$0"' "$E2E_PROGRAM" "$megabytes"
        sleep 3
        kill -TERM "$E2E_PID" 2>/dev/null
        wait "$E2E_PTY_RUNNER"
        status="$(sed -n 's/^status=//p' "$E2E_PTY_RESULT")"
        case "$status" in
            0) e2e_log "ulimit -v ${megabytes} MB: ran, exit 0" ;;
            1) one_line_on_stderr "ulimit -v ${megabytes} MB" ;;
            *) e2e_fail "ulimit -v ${megabytes} MB: exit status $status" ;;
        esac
        [ "$(sed -n 's/^same_settings=//p' "$E2E_PTY_RESULT")" = 1 ] ||
            e2e_fail "ulimit -v ${megabytes} MB: terminal settings changed"
        E2E_PID=""
    done
fi

# --- The display lost: the window destroyed by another client, the client's connection killed,
# the server killed (last: it takes the display with it).
destroy_window() {
    python3 - "$1" <<'PYTHON'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
x11.XDestroyWindow(display, int(sys.argv[1]))
x11.XCloseDisplay(display)
PYTHON
}
for how in destroyed killed_client killed_server; do
    e2e_pty_start
    e2e_find_window 20
    e2e_wait_until 20 "the page ($how)" e2e_row_is 4 "Rivi"
    case "$how" in
        destroyed) destroy_window "$E2E_WINDOW" || e2e_fail "could not destroy the window" ;;
        killed_client) xdotool windowkill "$E2E_WINDOW" || e2e_fail "could not kill the client" ;;
        killed_server)
            kill -KILL "$E2E_XVFB_PID"
            wait "$E2E_XVFB_PID" 2>/dev/null
            E2E_XVFB_PID=""
            ;;
    esac
    e2e_pty_check "display lost: $how" 1
    one_line_on_stderr "display lost: $how"
done

e2e_pass
