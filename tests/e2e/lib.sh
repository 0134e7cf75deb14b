# Shared steps of the end-to-end scripts: the real program in its own Xvfb, real key presses
# through xdotool, and the window's pixels read back by read_screen_tool.
#
# A script (tests/e2e/NAME_e2e.sh, run by ctest as `bash NAME_e2e.sh SUNVAROLMI TOOLS_DIR`):
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"                   # $1 the program, $2 the tools dir; makes $E2E_WORK, sets traps
#   e2e_start_display               # Xvfb 1400x1100x24 on a free display; exports DISPLAY
#                                   # (e2e_start_display 1024x768: that size; e2e_stop_display)
#   printf 'Hello\r\n' >"$E2E_WORK/teksti.txt"
#   e2e_start "$E2E_WORK" "$E2E_PROGRAM"   # in the background: stdin /dev/null, output to
#                                   # $E2E_WORK/stdout.txt and stderr.txt; sets E2E_PID
#   e2e_find_window                 # waits for the window, focuses it; sets E2E_WINDOW
#   e2e_wait_until 10 "page 1 shown" e2e_row_is 4 "Hello"
#   e2e_key Right Right space       # xdotool key names: a Return Escape Left F1 shift+F1 alt+x
#   e2e_shot; e2e_read colour 4 1   # read_screen_tool COMMAND "$E2E_SHOT" ARGS...
#   e2e_key Escape
#   e2e_wait_exit 10                # sets E2E_STATUS; fails when the program does not end
#   [ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
#   e2e_window_gone || e2e_fail "window still there"
#   e2e_pass
#
# Also: e2e_type TEXT, e2e_row_is ROW TEXT and e2e_cell_colour_is ROW COL COLOUR (conditions for
# e2e_wait_until), e2e_close_window (the window manager's close button), e2e_fail MESSAGE,
# e2e_start_window_manager (evilwm, for what only a window manager grants: full screen),
# e2e_helper NAME COMMAND... (any other program the script needs running beside the test),
# e2e_pty_start and e2e_pty_check (the program on a pseudo-terminal, as from a shell) and
# e2e_start_silent_x_server (an X server that accepts connections and never answers) and
# e2e_replay_is_live (the prompts a live window showed against the renderer's pages).
# console_demo_tool (in the tools dir) is the real backend with a tiny program: it prints each
# poll_key result in hex ("61", "00 4B", "none") on rows 6 to 29 in turn; ESC ends it.
#
# read_screen_tool commands (see e2e_read; with E2E_FILL=1 the picture is read as full screen
# fills the screen, at 4:3 and sharply scaled, and sharp counts the pixels blurred): geometry, sharp, text ROW [COL LEN], colour ROW COL (-1 blank,
# -2 mixed), pixel X Y (picture coordinates), count COLOUR, picture OUT.png. Text is the code page
# 437 bytes shown: write a-umlaut as $'\x84'. Everything is cleaned up on exit (the program,
# the helpers, Xvfb, $E2E_WORK). A failing script says what failed, prints the program's output
# and the helpers' (Xvfb's, the window manager's), and keeps the screenshot the failed step
# looked at and one of the whole screen at that moment in $E2E_KEEP (full paths printed).
# Works as root or not, with CI=true and no standard input.

E2E_TITLE="Sunvarolmipeskadorinuva v 1.0"
E2E_PROGRAM=""
E2E_TOOLS=""
E2E_WORK=""
E2E_SHOT=""
E2E_PID=""
E2E_WINDOW=""
E2E_STATUS=""
E2E_XVFB_PID=""
E2E_LAST_SHOT=""   # the screenshot the last step looked at, kept when the script fails
E2E_HELPER_PID=""
E2E_HELPERS=()     # "NAME PID" of each helper program, whose log is $E2E_WORK/NAME.txt
E2E_PTY_DIR=""     # where e2e_pty_start runs the program: $E2E_WORK/run
E2E_PTY_RESULT=""  # the pty runner's result file; what the program wrote is in $E2E_PTY_RESULT.out
E2E_PTY_RUNNER=""  # the pty runner's process
E2E_SILENT_DISPLAY=""
E2E_FILL="${E2E_FILL:-}"  # set: e2e_read reads a picture that fills the screen (full screen)
# The program's last output on a terminal: clear and home; and the end of the fatal report's key
# prompt (the terminal turns each line feed into CR LF, so the program's CR LF arrives as CR CR LF).
E2E_CLEAR_HOME=$'\e[H\e[2J'
E2E_KEY_PROMPT_END=$'Hit any key to return to system\r\r\n'
E2E_LIB_DIR="$(dirname "${BASH_SOURCE[0]}")"
E2E_FAILED=""      # set once e2e_fail has reported, so the exit trap does not report again
E2E_KEEP="$(realpath -m "${E2E_KEEP:-${TMPDIR:-/tmp}/sunvarolmi-e2e-failures}")"
E2E_NAME="$(basename "${0%.sh}")"

e2e_log() { printf '[%s] %s\n' "$E2E_NAME" "$*" >&2; }

e2e_cleanup() {
    local status=$? helper
    # An ending that e2e_fail did not announce (a helper's own exit, an interrupt) is still a
    # failure the reader should be able to follow.
    if [ "$status" -ne 0 ] && [ -z "$E2E_FAILED" ]; then
        e2e_report "ended with status $status outside the script's own checks"
    fi
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null
        sleep 0.2
        kill -9 "$E2E_PID" 2>/dev/null
    fi
    for helper in "${E2E_HELPERS[@]}"; do
        kill "${helper#* }" 2>/dev/null
    done
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    [ -n "$E2E_WORK" ] && rm -rf "$E2E_WORK"
}

# e2e_init PROGRAM TOOLS_DIR
e2e_init() {
    set -u
    E2E_PROGRAM="$(realpath "${1:?usage: script SUNVAROLMI TOOLS_DIR}")"
    E2E_TOOLS="$(realpath "${2:?usage: script SUNVAROLMI TOOLS_DIR}")"
    [ -x "$E2E_PROGRAM" ] || { e2e_log "no program at $E2E_PROGRAM"; exit 1; }
    E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-e2e.XXXXXX")"
    E2E_SHOT="$E2E_WORK/shot.png"
    E2E_PTY_DIR="$E2E_WORK/run"
    E2E_PTY_RESULT="$E2E_WORK/result.txt"
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    # The scripts read the program's own Finnish texts off the screen; a run of a person's text
    # speaks the machine's language, on the screen and on the standard error, so theirs is
    # pinned to Finnish (language_e2e looks at the others; a script that reads the standard
    # error in English says so). The classic run reads no settings and stays Finnish whatever
    # this says.
    export LANGUAGE=fi
    # No sound card is needed: the program falls back to a silent ticker. A script that wants
    # the clicks sets SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE before e2e_start.
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
    # Under AddressSanitizer the system's display libraries (D-Bus, the GL drivers, some of them
    # unloaded before the end) leave allocations behind that are not ours to free; the unit
    # tests check our own code for leaks, so here the leak check is off and the rest stays on.
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
    unset WAYLAND_DISPLAY
}

e2e_fail() {
    E2E_FAILED=1
    e2e_report "$*"
    exit 1
}

# e2e_report MESSAGE: what failed, the pictures kept of it, and what the programs said.
e2e_report() {
    local stamp helper name stream
    e2e_log "FAIL: $*"
    stamp="$E2E_KEEP/$E2E_NAME-$(date +%Y%m%d-%H%M%S)-$$"
    if [ -n "$E2E_LAST_SHOT" ] && [ -s "$E2E_LAST_SHOT" ] && mkdir -p "$E2E_KEEP" &&
        cp "$E2E_LAST_SHOT" "$stamp-step.png"; then
        e2e_log "the last screenshot, which the failed step looked at: $stamp-step.png"
    fi
    if [ -n "$E2E_XVFB_PID" ] && kill -0 "$E2E_XVFB_PID" 2>/dev/null && mkdir -p "$E2E_KEEP" &&
        timeout 10 import -window root "png:$stamp-screen.png" 2>/dev/null; then
        e2e_log "the whole screen now: $stamp-screen.png"
    fi
    for stream in stdout stderr; do
        if [ -s "$E2E_WORK/$stream.txt" ]; then
            e2e_log "program $stream:"
            head -c 2000 "$E2E_WORK/$stream.txt" >&2
            echo >&2
        fi
    done
    for helper in xvfb "${E2E_HELPERS[@]}"; do
        name="${helper%% *}"
        if [ -s "$E2E_WORK/$name.txt" ]; then
            e2e_log "$name said:"
            tail -c 2000 "$E2E_WORK/$name.txt" >&2
            echo >&2
        fi
    done
}

e2e_pass() {
    e2e_log "PASS"
    exit 0
}

# Starts Xvfb on a free display and waits until it answers. Xvfb picks the number itself
# (-displayfd), so scripts started at the same moment (ctest -j) never share a display.
e2e_start_display() {
    local number_file="$E2E_WORK/display-number" tries size="${1:-1400x1100}"
    command -v Xvfb >/dev/null || e2e_fail "Xvfb missing (scripts/install-deps installs it)"
    rm -f "$number_file"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
        3>"$number_file" >"$E2E_WORK/xvfb.txt" 2>&1 &
    E2E_XVFB_PID=$!
    for tries in $(seq 100); do
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || break
        if [ -s "$number_file" ]; then
            export DISPLAY=":$(head -n 1 "$number_file")"
            if xdpyinfo >/dev/null 2>&1; then
                e2e_log "Xvfb on $DISPLAY"
                return 0
            fi
        fi
        sleep 0.1
    done
    e2e_fail "Xvfb did not come up (or ended) within 10 s"
}

# e2e_stop_display: ends the program, the helpers and Xvfb, for a script that starts another.
e2e_stop_display() {
    local helper
    if [ -n "$E2E_PID" ] && kill -0 "$E2E_PID" 2>/dev/null; then
        kill "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
    fi
    E2E_PID=""
    for helper in "${E2E_HELPERS[@]}"; do
        kill "${helper#* }" 2>/dev/null
    done
    E2E_HELPERS=()
    if [ -n "$E2E_XVFB_PID" ]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
    fi
    E2E_XVFB_PID=""
}

# e2e_helper NAME COMMAND [ARGS...]: starts a program the test needs beside the one it tests,
# in the background, its output in $E2E_WORK/NAME.txt (printed when the script fails); it is
# ended with the script. Sets E2E_HELPER_PID.
e2e_helper() {
    local name="$1"
    shift
    command -v "$1" >/dev/null || e2e_fail "$1 missing (scripts/install-deps installs it)"
    "$@" </dev/null >"$E2E_WORK/$name.txt" 2>&1 &
    E2E_HELPER_PID=$!
    E2E_HELPERS+=("$name $E2E_HELPER_PID")
}

# e2e_start_window_manager: evilwm on the display, waited for until it has taken over (SDL looks
# for a window manager once, when its video starts, so only one that is up counts).
e2e_start_window_manager() {
    local tries
    # evilwm's own default font is an alias that only an optional font package provides;
    # "fixed" is built into the X server, so the window manager needs no font package at all.
    e2e_helper evilwm evilwm -fn fixed
    for tries in $(seq 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        kill -0 "$E2E_HELPER_PID" 2>/dev/null || e2e_fail "the window manager ended at once"
        sleep 0.1
    done
    e2e_fail "the window manager did not take over the display within 10 s"
}

# e2e_start_refusing_window_manager: what a window manager that announces full screen and never
# grants it looks like to a program: the root window's properties say a manager runs and
# supports full screen, and nobody acts on them.
e2e_start_refusing_window_manager() {
    e2e_helper refusing_wm python3 -c '
import ctypes, time
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x11.XOpenDisplay(None)
root = x11.XDefaultRootWindow(display)
atom = lambda name: x11.XInternAtom(display, name, 0)
XA_ATOM, XA_WINDOW, PROP_MODE_REPLACE = 4, 33, 0
check = (ctypes.c_ulong * 1)(root)
x11.XChangeProperty(display, root, atom(b"_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32,
                    PROP_MODE_REPLACE, check, 1)
supported = (ctypes.c_ulong * 2)(atom(b"_NET_WM_STATE"), atom(b"_NET_WM_STATE_FULLSCREEN"))
x11.XChangeProperty(display, root, atom(b"_NET_SUPPORTED"), XA_ATOM, 32, PROP_MODE_REPLACE,
                    supported, 2)
x11.XSync(display, 0)
print("announced", flush=True)
while True:
    time.sleep(60)
'
    local tries
    for tries in $(seq 100); do
        grep -q announced "$E2E_WORK/refusing_wm.txt" 2>/dev/null && return 0
        kill -0 "$E2E_HELPER_PID" 2>/dev/null || e2e_fail "the refusing window manager ended at once"
        sleep 0.1
    done
    e2e_fail "the refusing window manager did not announce itself within 10 s"
}

# e2e_pty_start [RUNNER OPTIONS...] [-- COMMAND...]: on a pty in $E2E_PTY_DIR, in the
# background (pty_runner.py: --signal-on, --key-on, --type-on); the command is the program unless
# given. Sets E2E_PID to the command and E2E_PTY_RUNNER to the runner.
e2e_pty_start() {
    local options=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    [ $# -gt 0 ] || set -- "$E2E_PROGRAM"
    local pidfile="$E2E_WORK/pty.pid"
    rm -f "$E2E_PTY_RESULT" "$E2E_PTY_RESULT.out" "$pidfile"
    python3 "$E2E_LIB_DIR/pty_runner.py" "$E2E_PTY_DIR" "$E2E_PTY_RESULT" "$pidfile" \
        "${options[@]}" -- "$@" 2>"$E2E_WORK/stderr.txt" &
    E2E_PTY_RUNNER=$!
    local tries
    for tries in $(seq 100); do
        [ -s "$pidfile" ] && break
        sleep 0.05
    done
    E2E_PID="$(cat "$pidfile")"
}

# e2e_pty_check STAGE STATUS [ENDING]: waits for the run e2e_pty_start began; checks its exit
# status (negative: the signal that ended it), its terminal settings as before, the end of its
# output (by default $E2E_CLEAR_HOME).
e2e_pty_check() {
    local stage="$1" want="$2" ending="${3:-$E2E_CLEAR_HOME}"
    wait "$E2E_PTY_RUNNER" || e2e_fail "$stage: the pty runner failed"
    E2E_PID=""
    local status same output
    status="$(sed -n 's/^status=//p' "$E2E_PTY_RESULT")"
    same="$(sed -n 's/^same_settings=//p' "$E2E_PTY_RESULT")"
    output="$(cat "$E2E_PTY_RESULT.out"; printf x)"
    output="${output%x}"
    [ "$status" = "$want" ] || e2e_fail "$stage: exit status $status, not $want"
    [ "$same" = 1 ] || e2e_fail "$stage: terminal settings changed"
    [ "${output: -${#ending}}" = "$ending" ] ||
        e2e_fail "$stage: output ends $(tail -c 60 "$E2E_PTY_RESULT.out" | od -c | head -4)"
    e2e_log "$stage: exit $status, terminal restored"
}

# e2e_start_silent_x_server: a helper that listens as an X server on TCP (displays :70 to :99,
# the first free one) and accepts every connection but reads nothing and answers nothing. Sets
# E2E_SILENT_DISPLAY (127.0.0.1:N) and E2E_HELPER_PID.
e2e_start_silent_x_server() {
    local tries
    e2e_helper silent_x python3 -c '
import socket
for number in range(70, 100):
    server = socket.socket()
    try:
        server.bind(("127.0.0.1", 6000 + number))
    except OSError:
        continue
    server.listen(16)
    print(number, flush=True)
    held = []
    while True:
        held.append(server.accept()[0])  # read nothing, answer nothing
'
    for tries in $(seq 50); do
        [ -s "$E2E_WORK/silent_x.txt" ] && break
        kill -0 "$E2E_HELPER_PID" 2>/dev/null || break
        sleep 0.1
    done
    local number
    number="$(head -n 1 "$E2E_WORK/silent_x.txt")"
    [[ "$number" =~ ^[0-9]+$ ]] || e2e_fail "no port for the silent X server"
    E2E_SILENT_DISPLAY="127.0.0.1:$number"
}

# e2e_start DIR COMMAND [ARGS...]: runs the command in DIR in the background.
e2e_start() {
    local dir="$1"
    shift
    (cd "$dir" && exec "$@" </dev/null >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    E2E_PID=$!
}

# e2e_find_window [TIMEOUT]: waits for the window of the program started last ($E2E_PID, when
# set: a window of an earlier run that is still going away does not count) and gives it the
# keyboard focus; sets E2E_WINDOW.
e2e_find_window() {
    local timeout="${1:-20}" found
    local deadline=$(($(date +%s) + timeout))
    local owner=()
    [ -n "$E2E_PID" ] && owner=(--pid "$E2E_PID")
    while :; do
        found="$(xdotool search --all --onlyvisible "${owner[@]}" --name "^$E2E_TITLE\$" \
            2>/dev/null | head -n 1)" || found=""  # none yet (and scripts may use pipefail)
        # Without a window manager the focus has to be given by hand; keys then go to the
        # window as real device events (XTEST), modifiers and all.
        if [ -n "$found" ] && timeout 5 xdotool windowfocus --sync "$found" 2>/dev/null; then
            E2E_WINDOW="$found"
            return 0
        fi
        [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "no window '$E2E_TITLE' within $timeout s"
        sleep 0.1
    done
}

# e2e_key KEY...: real key presses, one after another, to the focused window.
e2e_key() {
    timeout 20 xdotool key --delay 60 "$@" || e2e_fail "xdotool key $*"
}

e2e_type() {
    timeout 60 xdotool type --delay 60 "$1" || e2e_fail "xdotool type $1"
}

# e2e_shot [FILE]: a screenshot of the window's inside.
e2e_shot() {
    local file="${1:-$E2E_SHOT}"
    E2E_LAST_SHOT="$file"
    timeout 10 import -window "$E2E_WINDOW" "png:$file" 2>/dev/null
}

# e2e_read COMMAND ARGS...: read_screen_tool on the last screenshot.
e2e_read() {
    local command="$1"
    shift
    "$E2E_TOOLS/read_screen_tool" ${E2E_FILL:+--fill} "$command" "$E2E_SHOT" "$@"
}

# e2e_row_is ROW TEXT: the row of the last screenshot shows TEXT (trailing blanks ignored).
e2e_row_is() {
    [ "$(e2e_read text "$1")" = "$2" ]
}

# e2e_cell_colour_is ROW COLUMN COLOUR
e2e_cell_colour_is() {
    [ "$(e2e_read colour "$1" "$2")" = "$3" ]
}

# e2e_wait_until TIMEOUT DESCRIPTION COMMAND...: takes screenshots until COMMAND succeeds on
# one of them (it reads $E2E_SHOT, e.g. through e2e_read); fails the script after TIMEOUT s.
e2e_wait_until() {
    local timeout="$1" description="$2"
    shift 2
    local deadline=$(($(date +%s) + timeout))
    while :; do
        if e2e_shot && "$@"; then
            return 0
        fi
        [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "not seen within $timeout s: $description"
        if [ -n "$E2E_PID" ] && ! kill -0 "$E2E_PID" 2>/dev/null; then
            e2e_fail "the program ended while waiting for: $description"
        fi
        sleep 0.2
    done
}

# e2e_wait_exit TIMEOUT: waits for the program to end; its exit status lands in E2E_STATUS.
e2e_wait_exit() {
    local timeout="$1"
    local deadline=$(($(date +%s) + timeout))
    while kill -0 "$E2E_PID" 2>/dev/null; do
        [ "$(date +%s)" -ge "$deadline" ] && e2e_fail "the program did not end within $timeout s"
        sleep 0.1
    done
    E2E_STATUS=0
    wait "$E2E_PID" || E2E_STATUS=$?
    E2E_PID=""
}

# e2e_replay_is_live COUNT KEPT_NAME: each prompt N (1 to COUNT) that the live window showed,
# kept in $E2E_WORK/live-N.png, is the renderer's page-00N.png in $E2E_WORK/pages/ pixel for
# pixel; a differing page is kept as KEPT_NAME-N.png beside the failure's screenshots.
e2e_replay_is_live() {
    local count="$1" kept_name="$2" prompt differing
    for prompt in $(seq 1 "$count"); do
        "$E2E_TOOLS/read_screen_tool" picture "$E2E_WORK/live-$prompt.png" \
            "$E2E_WORK/live-$prompt-picture.png" ||
            e2e_fail "cannot read the live picture of prompt $prompt"
        differing="$(compare -metric AE "$E2E_WORK/live-$prompt-picture.png" \
            "$E2E_WORK/pages/page-00$prompt.png" null: 2>&1)" || true
        if [ "$differing" != 0 ]; then
            E2E_LAST_SHOT="$E2E_WORK/live-$prompt.png"
            cp "$E2E_WORK/pages/page-00$prompt.png" "$E2E_KEEP/$kept_name-$prompt.png" 2>/dev/null
            e2e_fail "prompt $prompt: the replay differs from the live window in $differing pixels"
        fi
    done
}

# True when no window of the program is left.
e2e_window_gone() {
    ! xdotool search --name "^$E2E_TITLE\$" >/dev/null 2>&1
}

# e2e_close_window: what a window manager's close button does: sends the window the
# WM_DELETE_WINDOW message (through libX11, from python3; xdotool only destroys windows).
e2e_close_window() {
    python3 - "$E2E_WINDOW" <<'PYTHON' || e2e_fail "could not send the close message"
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                           ctypes.c_void_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ClientMessage(ctypes.Structure):  # XClientMessageEvent, padded to the size of XEvent
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = int(sys.argv[1])
event = ClientMessage()
event.type = 33  # ClientMessage
event.window = window
event.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
event.format = 32
event.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x11.XFlush(display)
x11.XCloseDisplay(display)
PYTHON
}
