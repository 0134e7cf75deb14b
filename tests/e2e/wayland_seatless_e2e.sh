# The program asked for native Wayland (SDL_VIDEODRIVER=wayland) on a compositor that offers no
# seat, weston's headless back end, where SDL 2.26 crashes at start-up: with an X display beside
# it (Xvfb here, as Xwayland is on a desktop) the window opens there and ESC ends the program;
# without one, the one line why (read in English), status 1.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
command -v weston >/dev/null || e2e_fail "weston missing (scripts/install-deps installs it)"
runtime="$E2E_WORK/wayland"
mkdir -p -m 700 "$runtime"
e2e_helper weston env XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so \
    --socket=seatless --idle-time=0 --no-config
for _ in $(seq 200); do
    [ -S "$runtime/seatless" ] && break
    kill -0 "$E2E_HELPER_PID" 2>/dev/null || e2e_fail "weston ended at once"
    sleep 0.05
done
[ -S "$runtime/seatless" ] || e2e_fail "weston not up within 10 s"
export XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=seatless
printf 'Hello\r\n' >"$E2E_WORK/teksti.txt"

status=0
(cd "$E2E_WORK" && exec timeout 20 env -u DISPLAY LANGUAGE=en SDL_VIDEODRIVER=wayland "$E2E_PROGRAM" \
    teksti.txt </dev/null >/dev/null 2>"$E2E_WORK/err.txt") || status=$?
err=$(cat "$E2E_WORK/err.txt")
[ "$status" -eq 1 ] && [ "$err" = "sunvarolmi: cannot open a window: the Wayland compositor \
offers no seat (keyboard), which SDL 2.26 cannot do without, and no X display is set" ] ||
    e2e_fail "no seat, no X display: status $status, stderr '$err'"

e2e_start_display
e2e_start "$E2E_WORK" env SDL_VIDEODRIVER=wayland "$E2E_PROGRAM" teksti.txt
e2e_find_window
e2e_wait_until 10 "the page on the X display" e2e_row_is 4 Hello
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "no seat, an X display: exit status $E2E_STATUS"
[ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "no seat, an X display: stderr $(cat "$E2E_WORK/stderr.txt")"
e2e_pass
