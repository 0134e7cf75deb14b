# --presenter-view, first on X11 with one display (Xvfb), then with a projector beside the
# laptop: a headless sway with two 1024x768 outputs
# side by side (the second one the projector), the program on SDL's native Wayland video, its
# pictures taken with grim and its keys typed with wtype. The talk goes full screen on the
# second output and the speaker's view opens on the first; the view shows the page whole with
# the typing position, the next page's first line, the page of the total, the times and the
# speed; ENTER works from either window; the speaker closing the view leaves the talk running,
# and ESC on the talk ends it. (SDL 2.26 sees one display on an X server with Xinerama, so the
# two displays come from the compositor.)
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
# The talk: two pages and a line; page 2 begins "Toinen sivu", page 3 "Kolmas sivu"; TAUKO ends
# page 1.
{
    printf 'Ensimm\xc3\xa4inen rivi\n'
    for line in $(seq 2 21); do printf 'Rivi %d\n' "$line"; done
    printf 'TAUKO\n'
    printf 'Toinen sivu\n'
    for line in $(seq 2 22); do printf 'Toinen %d\n' "$line"; done
    printf 'Kolmas sivu\n'
} >"$E2E_WORK/talk.txt"
view_title="$E2E_TITLE - puhujan näkymä"
# xdotool matches the X title as Latin-1 bytes: the letters past ASCII match as any.
view_x_title="^$E2E_TITLE - puhujan n.+kym.+\$"

# On X11 with one display: the view is a second window beside the talk's. ENTER in it turns the
# talk's page; the window manager's close on it leaves the talk running, and on the talk's
# window ends the run.
e2e_start_display
e2e_start "$E2E_WORK" env SDL_VIDEODRIVER=x11 "$E2E_PROGRAM" --presenter-view --speed 2560 \
    talk.txt
e2e_find_window
talk_window=$E2E_WINDOW
# At the prompt: a key in the pause before it would only end the pause.
at_prompt() { [ "$(e2e_read text 27 1 5)" = Paina ]; }
e2e_wait_until 20 "x11: page 1 at its prompt on the talk" at_prompt
view_window=$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$view_x_title" |
    head -n 1)
[ -n "$view_window" ] || e2e_fail "x11: no speaker's view"
E2E_WINDOW=$view_window
e2e_wait_until 10 "x11: the view of page 1" eval \
    '[[ "$(e2e_read text 1)" == "Sivu 1 / 3 "*:* ]] && e2e_row_is 27 " Toinen sivu"'
timeout 5 xdotool windowfocus --sync "$view_window" || e2e_fail "x11: focus the view"
e2e_key Return
E2E_WINDOW=$talk_window
e2e_wait_until 10 "x11: page 2 on the talk after ENTER in the view" e2e_row_is 4 "Toinen sivu"
e2e_wait_until 10 "x11: page 2 typed" e2e_row_is 25 "Toinen 22"
E2E_WINDOW=$view_window
e2e_wait_until 10 "x11: page 2 in the view" eval '[[ "$(e2e_read text 1)" == "Sivu 2 / 3 "* ]]'
e2e_close_window
E2E_WINDOW=$talk_window
for _ in $(seq 50); do
    xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$view_x_title" >/dev/null || break
    sleep 0.1
done
xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$view_x_title" >/dev/null &&
    e2e_fail "x11: the view is still there"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "x11: closing the view ended the talk"
timeout 5 xdotool windowfocus --sync "$talk_window" || e2e_fail "x11: focus the talk"
e2e_key Return
e2e_wait_until 10 "x11: page 3 after the view closed" e2e_row_is 4 "Kolmas sivu"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "x11: ESC on the talk: exit status $E2E_STATUS"
e2e_window_gone || e2e_fail "x11: a window is left"

# The window manager's close on the talk's window ends the run as it always did, the view with it.
e2e_start "$E2E_WORK" env SDL_VIDEODRIVER=x11 "$E2E_PROGRAM" --presenter-view talk.txt
e2e_find_window
talk_window=$E2E_WINDOW
e2e_wait_until 20 "x11: the view opened again" eval \
    'view_window=$(xdotool search --all --onlyvisible --pid "$E2E_PID" --name "$view_x_title")'
# Typed at 300: the view marks the line being typed, in yellow.
E2E_WINDOW=$view_window
marked_line() {
    local row
    for row in 4 5 6 7 8; do [ "$(e2e_read colour "$row" 1)" = 14 ] && return 0; done
    return 1
}
e2e_wait_until 10 "x11: the typing position marked in the view" marked_line
E2E_WINDOW=$talk_window
e2e_close_window
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "x11: the talk's window closed: exit status $E2E_STATUS"
xdotool search --name "$view_x_title" >/dev/null && e2e_fail "x11: the view outlived the talk"
e2e_stop_display

# Two displays, on Wayland.
for tool in sway swaymsg grim wtype setpriv python3; do
    command -v "$tool" >/dev/null || e2e_fail "$tool missing (scripts/install-deps installs it)"
done

wl_user=nobody
runtime="$E2E_WORK/wayland"
mkdir -p "$runtime"
chmod 711 "$E2E_WORK"
chown "$wl_user" "$runtime"
chmod 700 "$runtime"
cat >"$runtime/sway.conf" <<CONFIG
output HEADLESS-1 resolution 1024x768 position 0 0
output HEADLESS-2 resolution 1024x768 position 1024 0
focus output HEADLESS-1
xwayland disable
exec touch $runtime/sway-up
CONFIG
chmod 644 "$runtime/sway.conf"
e2e_helper sway setpriv --reuid="$wl_user" --regid="$(id -g "$wl_user")" --clear-groups \
    env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_HEADLESS_OUTPUTS=2 WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$runtime/sway.conf"
for _ in $(seq 200); do
    [ -e "$runtime/sway-up" ] && ls "$runtime"/sway-ipc.*.sock >/dev/null 2>&1 && break
    kill -0 "$E2E_HELPER_PID" 2>/dev/null || e2e_fail "sway ended at once"
    sleep 0.05
done
[ -e "$runtime/sway-up" ] || e2e_fail "sway not up within 10 s"
export XDG_RUNTIME_DIR="$runtime"
export WAYLAND_DISPLAY=$(cd "$runtime" && ls wayland-? | head -n 1)
export SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock | head -n 1)
unset DISPLAY

# wl_window TITLE FIELD: "geometry" (x,y wxh of the window's inside) or "fullscreen" (0 or 1)
# of the program's window named TITLE; fails while there is none.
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
sys.exit(1)' "$1" "$2" "$E2E_PID"
}

# Screenshots: of the talk (full screen, read as filling) or of the speaker's view.
shot_of=talk
e2e_shot() {
    local geometry title="$E2E_TITLE"
    E2E_LAST_SHOT="$E2E_SHOT"
    [ "$shot_of" = view ] && title="$view_title"
    geometry=$(wl_window "$title" geometry) || return 1
    timeout 10 grim -g "$geometry" "$E2E_SHOT" 2>/dev/null
}
e2e_read() {
    local command="$1"
    shift
    "$E2E_TOOLS/read_screen_tool" $([ "$shot_of" = talk ] && echo --fill) "$command" \
        "$E2E_SHOT" "$@"
}
# focus TITLE: the keyboard goes to that window.
focus() { swaymsg "[title=\"^$1\$\"] focus" >/dev/null || e2e_fail "swaymsg focus $1"; }
# SDL 2.26 loses the first key of each new virtual keyboard: a Shift goes first.
wl_key() { timeout 20 wtype -s 300 -k Shift_L -k "$1" || e2e_fail "wtype $1"; }
# Conditions for e2e_wait_until on a shot of their own window.
talk_row() { shot_of=talk && e2e_shot && e2e_row_is "$@"; }
view_row() { shot_of=view && e2e_shot && e2e_row_is "$@"; }
view_text() { shot_of=view && e2e_shot && [[ "$(e2e_read text "$1")" == $2 ]]; }


e2e_start "$E2E_WORK" env SDL_VIDEODRIVER=wayland "$E2E_PROGRAM" --presenter-view \
    --speed 2560 talk.txt
e2e_wait_until 20 "the talk full screen on the second output" eval \
    '[ "$(wl_window "$E2E_TITLE" fullscreen)" = 1 ] &&
     [ "$(wl_window "$E2E_TITLE" geometry)" = "1024,0 1024x768" ]'
e2e_wait_until 20 "page 1 at its prompt on the talk" eval 'shot_of=talk && e2e_shot && at_prompt'
view_geometry=$(wl_window "$view_title" geometry) || e2e_fail "no speaker's view"
[ "${view_geometry%%,*}" -lt 1024 ] || e2e_fail "the view is not on the first output: $view_geometry"
# The page of the total (counted while page 1 was typed), the page whole, the next page's line.
e2e_wait_until 10 "the view of page 1" view_text 1 "Sivu 1 / 3 *:*"
view_row 4 $' Ensimm\x84inen rivi' || e2e_fail "view row 4: $(e2e_read text 4)"
view_row 27 " Toinen sivu" || e2e_fail "view row 27: $(e2e_read text 27)"
[[ "$(e2e_read text 2)" == *"Nopeus: 2560" ]] || e2e_fail "view row 2: $(e2e_read text 2)"
[ "$(e2e_read colour 25 2)" = 8 ] || e2e_fail "the page's TAUKO line is not marked as a pause"
[ "$(e2e_read colour 24 2)" = 7 ] || e2e_fail "the typed lines are not shown as typed"

# ENTER in the speaker's view turns the talk's page; the view follows, the typing position
# marked on the page it shows.
focus "$view_title"
wl_key Return
e2e_wait_until 10 "page 2 on the talk after ENTER in the view" talk_row 4 "Toinen sivu"
e2e_wait_until 10 "the view of page 2 typed" eval \
    'view_text 1 "Sivu 2 / 3*" && [ "$(e2e_read colour 25 2)" = 7 ]'
view_row 27 " Kolmas sivu" || e2e_fail "view row 27: $(e2e_read text 27)"

# ENTER in the talk's window too; on the last page the view says the text ends.
focus "$E2E_TITLE"
wl_key Return
e2e_wait_until 10 "page 3 on the talk after ENTER in it" talk_row 4 "Kolmas sivu"
e2e_wait_until 10 "page 3 in the view" eval \
    'view_text 1 "Sivu 3 / 3*" && view_text 26 "*Teksti loppuu*"'

# The speaker closes the view: the talk goes on and still takes its keys.
swaymsg "[title=\"^$view_title\$\"] kill" >/dev/null || e2e_fail "swaymsg kill the view"
for _ in $(seq 50); do
    wl_window "$view_title" geometry >/dev/null || break
    sleep 0.1
done
wl_window "$view_title" geometry >/dev/null && e2e_fail "the view is still there"
kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "closing the view ended the talk"
shot_of=talk
focus "$E2E_TITLE"
wl_key Home
e2e_wait_until 10 "page 1 after Home with the view closed" talk_row 4 $'Ensimm\x84inen rivi'
wl_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "ESC on the talk: exit status $E2E_STATUS"
[ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"
e2e_pass
