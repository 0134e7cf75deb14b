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
pty_runner="$E2E_WORK/pty_runner.py"
cat >"$pty_runner" <<'PYTHON'
# pty_runner.py DIR RESULT PIDFILE [--signal-on TEXT SIGNAL] [--key-on TEXT BYTES] -- PROGRAM
# Runs PROGRAM in DIR with a new pseudo-terminal as its standard input and output (its
# controlling terminal), collects what it writes into RESULT.out, and records in RESULT the exit
# status and whether the terminal's settings afterwards equal those before.
import fcntl, os, pty, signal, sys, termios, time

directory, result, pidfile = sys.argv[1:4]
rest = sys.argv[4:]
signal_on = key_on = None
while rest and rest[0] != "--":
    if rest[0] == "--signal-on":
        signal_on = (rest[1].encode(), getattr(signal, "SIG" + rest[2]))
    elif rest[0] == "--key-on":
        key_on = (rest[1].encode(), rest[2].encode())
    rest = rest[3:]
program = rest[1:]

master, slave = pty.openpty()
before = termios.tcgetattr(slave)
child = os.fork()
if child == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    os.dup2(slave, 0)
    os.dup2(slave, 1)
    os.close(master)
    os.chdir(directory)
    os.execv(program[0], program)
with open(pidfile + ".tmp", "w") as f:
    f.write(str(child))
os.rename(pidfile + ".tmp", pidfile)

output = b""
status = None
key_due = None
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    import select
    ready, _, _ = select.select([master], [], [], 0.05)
    if ready:
        try:
            output += os.read(master, 4096)
        except OSError:
            pass
    if signal_on and signal_on[0] in output:
        os.kill(child, signal_on[1])
        signal_on = None
    # A key during the report's busy pause is discarded, as it should be; so like a user, press
    # once more every second until the program ends.
    if key_on and key_on[0] in output:
        if key_due is None:
            key_due = time.monotonic() + 1
        elif time.monotonic() >= key_due:
            os.write(master, key_on[1])
            key_due += 1
    done, code = os.waitpid(child, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(code)
        break
# What is still in the terminal's buffer.
while True:
    ready, _, _ = select.select([master], [], [], 0.1)
    if not ready:
        break
    try:
        chunk = os.read(master, 4096)
    except OSError:
        break
    if not chunk:
        break
    output += chunk
if status is None:
    os.kill(child, signal.SIGKILL)
    os.waitpid(child, 0)
after = termios.tcgetattr(slave)
lflag = after[3]
sane = after == before and bool(lflag & termios.ECHO) and bool(lflag & termios.ICANON)
with open(result + ".out", "wb") as f:
    f.write(output)
with open(result, "w") as f:
    f.write("status=%s\nsame_settings=%d\n" % (
        "timeout" if status is None else status, 1 if sane else 0))
PYTHON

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
