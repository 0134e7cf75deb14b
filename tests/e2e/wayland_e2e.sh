# The program on a Wayland desktop: a headless sway (wlroots, drawn in memory) run as an
# unprivileged user, its pictures taken with grim and its keys typed with wtype. On SDL's native
# Wayland video and on sway's Xwayland: the picture, ESC, Alt+Enter to full screen and back (as
# sway sees the window), the window closed by the compositor (status 0) and the output resized
# under the window; and full screen at a fractional output scale.
# SDL 2.26 loses the first key of a virtual keyboard on native Wayland (and can crash on it):
# every wtype here types a key without a meaning first.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
for tool in sway swaymsg grim wtype setpriv python3; do
    command -v "$tool" >/dev/null || e2e_fail "$tool missing (scripts/install-deps installs it)"
done

# sway refuses to run as root: it runs as nobody, in a runtime folder of nobody's own.
wl_user=nobody
runtime="$E2E_WORK/wayland"
mkdir -p "$runtime"
chmod 711 "$E2E_WORK"
chown "$wl_user" "$runtime"
chmod 700 "$runtime"
cat >"$runtime/sway.conf" <<CONFIG
output HEADLESS-1 resolution 1400x1100
xwayland force
exec sh -c 'echo \$DISPLAY >$runtime/x-display'
CONFIG
chmod 644 "$runtime/sway.conf"
e2e_helper sway setpriv --reuid="$wl_user" --regid="$(id -g "$wl_user")" --clear-groups \
    env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway -c "$runtime/sway.conf"
for _ in $(seq 200); do
    [ -s "$runtime/x-display" ] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && break
    kill -0 "$E2E_HELPER_PID" 2>/dev/null || e2e_fail "sway ended at once"
    sleep 0.05
done
[ -s "$runtime/x-display" ] || e2e_fail "sway and its Xwayland not up within 10 s"
export XDG_RUNTIME_DIR="$runtime"
export WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-? | head -n 1)
export SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock | head -n 1)
x_display=$(cat "$runtime/x-display")
as_user=(setpriv --reuid="$wl_user" --regid="$(id -g "$wl_user")" --clear-groups)
# Xwayland's clients run as its user, who may not reach the build folder: they run a copy.
install -m 755 "$E2E_PROGRAM" "$E2E_WORK/sunvarolmi"
lanes=(wayland x11)
if [ -n "$x_display" ]; then
    e2e_log "sway on $WAYLAND_DISPLAY, its Xwayland on $x_display"
else
    # sway looks for a free X display among :0 to :32 only; where all are taken (a machine
    # running many X servers), its Xwayland does not start and only the native lane runs.
    e2e_log "sway on $WAYLAND_DISPLAY; its Xwayland found no free display, native lane only"
    lanes=(wayland)
fi
unset DISPLAY

# wl_window FIELD: of the program's window in sway's tree: "geometry" (x,y wxh of its inside, for
# grim) or "fullscreen" (0 or 1); fails while there is none.
wl_window() {
    swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("name") == sys.argv[1] and node.get("pid") == int(sys.argv[3]):
        r, w = node["rect"], node["window_rect"]
        if sys.argv[2] == "geometry":
            print("%d,%d %dx%d" % (r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"]))
        else:
            print(node.get("fullscreen_mode", 0))
        sys.exit(0)
sys.exit(1)' "$E2E_TITLE" "$1" "$E2E_PID"
}

# Screenshots of the window's inside, for e2e_wait_until and e2e_read.
e2e_shot() {
    local geometry
    E2E_LAST_SHOT="$E2E_SHOT"
    geometry=$(wl_window geometry) || return 1
    timeout 10 grim -g "$geometry" "$E2E_SHOT" 2>/dev/null
}

# wl_key KEY [MODIFIER]: a key, with alt or without. On native Wayland through wtype: each wtype
# is a new virtual keyboard, whose first key SDL 2.26 loses, so a Shift goes first, dropped
# there or taken as a key without a meaning. Xwayland reads a virtual keyboard's key codes by
# the seat's own key map (wtype's Shift comes as ESC), so its clients get X's own test keys,
# Alt+Enter too.
wl_key() {
    if [ "$lane" = wayland ]; then
        local held=()
        [ -z "${2:-}" ] || held=(-M "$2")
        timeout 20 wtype -s 300 -k Shift_L "${held[@]}" -k "$1" || e2e_fail "wtype $*"
    else
        "${as_user[@]}" env DISPLAY="$x_display" timeout 20 xdotool key --delay 100 \
            "${2:+$2+}$1" || e2e_fail "xdotool key $*"
    fi
}

# One slow line (0.4 s a character): the keys below all come while it is typed, where a key
# without a meaning is taken and dropped.
printf 'Hello Wayland, one letter at a time, slowly enough for every check.\r\n' \
    >"$E2E_WORK/teksti.txt"
shown() { [[ "$(e2e_read text 4)" == Hel* ]]; }
shown_full() { E2E_FILL=1 shown; }  # full screen fills the output

for lane in "${lanes[@]}"; do
    if [ "$lane" = wayland ]; then
        start=(env SDL_VIDEODRIVER=wayland "$E2E_PROGRAM" --speed 50 teksti.txt)
    else
        # Xwayland takes on the key map of the seat's last keyboard, and after the native lane
        # that is wtype's, which holds only the few keys it typed. xdotool lays a key missing
        # from the map on a spare key code, and with no spare codes it lays Alt and then Return
        # on the same one, so Return never comes while Alt is held (the program sees Alt alone):
        # the X server gets a whole key map back first.
        "${as_user[@]}" env DISPLAY="$x_display" setxkbmap us >"$E2E_WORK/setxkbmap.txt" 2>&1 ||
            e2e_fail "setxkbmap on Xwayland: $(cat "$E2E_WORK/setxkbmap.txt")"
        # Xwayland takes clients of its own user only.
        start=("${as_user[@]}" env SDL_VIDEODRIVER=x11 DISPLAY="$x_display" HOME="$runtime"
            "$E2E_WORK/sunvarolmi" --speed 50 teksti.txt)
    fi
    # The picture, Alt+Enter, a resized output, ESC.
    e2e_start "$E2E_WORK" "${start[@]}"
    e2e_wait_until 20 "$lane: the text shown" shown
    wl_key Return alt
    e2e_wait_until 10 "$lane: full screen after Alt+Enter" eval '[ "$(wl_window fullscreen)" = 1 ] && shown_full'
    wl_key Return alt
    e2e_wait_until 10 "$lane: back in a window" eval '[ "$(wl_window fullscreen)" = 0 ] && shown'
    swaymsg output HEADLESS-1 resolution 800x600 >/dev/null
    e2e_wait_until 10 "$lane: the text on a smaller output" eval \
        '[ "$(wl_window geometry | sed "s/.* //; s/x.*//")" -le 800 ] && shown'
    swaymsg output HEADLESS-1 resolution 1400x1100 >/dev/null
    e2e_wait_until 10 "$lane: the text on the output made large again" shown
    wl_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$lane: ESC: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "$lane: stderr $(cat "$E2E_WORK/stderr.txt")"

    # Closed by the compositor.
    e2e_start "$E2E_WORK" "${start[@]}"
    e2e_wait_until 20 "$lane: the text shown again" shown
    swaymsg "[pid=$E2E_PID] kill" >/dev/null || e2e_fail "$lane: swaymsg kill"
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$lane: closed by sway: exit status $E2E_STATUS"

    # Started in full screen: the window covers the output, and the picture, laid out for it,
    # fills its width sharply.
    e2e_start "$E2E_WORK" "${start[@]}" --fullscreen
    e2e_wait_until 20 "$lane: started in full screen" eval \
        '[ "$(wl_window fullscreen)" = 1 ] && [ "$(wl_window geometry)" = "0,0 1400x1100" ] && shown_full'
    E2E_FILL=1
    [ "$(e2e_read geometry)" = "1400 1100 2.1875 0 25" ] ||
        e2e_fail "$lane: full screen from the start: $(e2e_read geometry)"
    [ "$(e2e_read sharp)" = 0 ] || e2e_fail "$lane: full screen from the start: blurred pixels"
    E2E_FILL=""
    wl_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$lane: full screen from the start: exit $E2E_STATUS"
done

# A fractional output scale on native Wayland: full screen at 1.5 on a 1500x1200 output (1000x800
# to the compositor) is drawn in the output's own pixels, as sharp as on an X server of that size.
lane=wayland
swaymsg output HEADLESS-1 resolution 1500x1200 scale 1.5 >/dev/null
e2e_start "$E2E_WORK" env SDL_VIDEODRIVER=wayland "$E2E_PROGRAM" --speed 50 teksti.txt --fullscreen
e2e_wait_until 20 "wayland at scale 1.5: full screen" eval \
    '[ "$(wl_window fullscreen)" = 1 ] && [ "$(wl_window geometry)" = "0,0 1000x800" ] && shown_full'
E2E_FILL=1
[ "$(e2e_read geometry)" = "1500 1200 2.34375 0 37" ] ||
    e2e_fail "wayland at scale 1.5: $(e2e_read geometry)"
[ "$(e2e_read sharp)" = 0 ] || e2e_fail "wayland at scale 1.5: blurred pixels"
E2E_FILL=""
wl_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "wayland at scale 1.5: ESC: exit status $E2E_STATUS"
swaymsg output HEADLESS-1 resolution 1400x1100 scale 1 >/dev/null

# A page typed at the top speed on native Wayland, where the window's buffers take turns, each
# painted with what changed since its own last turn: every row ends up exactly as typed.
fast_row() { printf 'Row %02d typed at the top speed, all of it' "$1"; }
for row in $(seq 22); do printf '%s\r\n' "$(fast_row "$row")"; done >"$E2E_WORK/fast.txt"
lane=wayland
e2e_start "$E2E_WORK" env SDL_VIDEODRIVER=wayland "$E2E_PROGRAM" --speed 2560 fast.txt
e2e_wait_until 30 "wayland: a page typed at 2560" e2e_row_is 25 "$(fast_row 22)"
for row in $(seq 22); do
    e2e_row_is $((row + 3)) "$(fast_row "$row")" ||
        e2e_fail "wayland at 2560: row $((row + 3)) reads '$(e2e_read text $((row + 3)))'"
done
[ "$(e2e_read count -1)" = "0" ] || e2e_fail "wayland at 2560: pixels outside the 16 colours"
wl_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "wayland at 2560: ESC: exit status $E2E_STATUS"

e2e_pass
