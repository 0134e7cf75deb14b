# --fullscreen from the start on a projector's and a monitor's screen: under a window manager
# that grants it (evilwm), one that announces full screen and never gives it, and none at all.
# Whatever the window ends up as, the whole picture is on the screen, laid out for the window's
# real size: the header, the text and the speed gauge's right edge. Full screen fills the
# screen's height at 4:3, sharply; --scale whole keeps whole factors.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
printf 'Projektorin rivi\r\n' >"$E2E_WORK/talk.txt"

# The picture whole: the title, the page number, the first line and the gauge's right edge
# (its frame, light green, at picture column 630), and every pixel away from an edge exact.
picture_whole() {
    [ "$(e2e_read text 1 5 29)" = "Sunvarolmipeskadorinuva v 1.0" ] || return 1
    [ "$(e2e_read text 2 40 7)" = "Sivu: 1" ] || return 1
    e2e_row_is 4 "Projektorin rivi" || return 1
    [ "$(e2e_read pixel 630 24)" = 10 ] || return 1
    [ "$(e2e_read sharp)" = 0 ]
}

while IFS='|' read -r screen manager options geometry; do
    case_name="$manager at $screen${options:+ $options}"
    E2E_FILL=1
    [ "$options" = "--scale whole" ] && E2E_FILL=""
    e2e_start_display "$screen"
    case "$manager" in
        evilwm) e2e_start_window_manager ;;
        refusing) e2e_start_refusing_window_manager ;;
        none) ;;
    esac
    # shellcheck disable=SC2086  # the options are meant to split
    e2e_start "$E2E_WORK" "$E2E_PROGRAM" --fullscreen $options --speed 2560 talk.txt
    e2e_find_window
    e2e_wait_until 20 "$case_name: the first line typed" e2e_row_is 4 "Projektorin rivi"
    sleep 0.5  # whatever the window manager does, it has done
    e2e_wait_until 10 "$case_name: $geometry" eval '[ "$(e2e_read geometry)" = "$geometry" ]'
    picture_whole || e2e_fail "$case_name: the picture is not whole ($(e2e_read geometry))"
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$case_name: exit status $E2E_STATUS"
    e2e_stop_display
done <<'CASES'
1024x768|evilwm||1024 768 1.6 0 0
1920x1080|evilwm||1920 1080 2.25 240 0
1366x768|evilwm||1366 768 1.6 171 0
1920x1080|evilwm|--scale whole|1920 1080 2 320 60
1024x768|refusing||640 480 1 0 0
1920x1080|refusing||1280 960 2 0 0
1024x768|none||1024 768 1.6 0 0
CASES
e2e_pass
