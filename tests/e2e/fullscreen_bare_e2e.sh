# Alt+Enter on a bare X server, with no window manager to grant full screen: the window itself
# covers the screen and comes back, and at every moment the picture is whole and placed right
# for the window's real size, without any resize from outside: filling the screen's width in
# full screen, sharply scaled, and at a whole factor in the window.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

e2e_start "$E2E_WORK" "$E2E_TOOLS/console_demo_tool"
e2e_find_window
e2e_wait_until 10 "the demo's text" e2e_row_is 4 "Keys:"
[ "$(e2e_read geometry)" = "1280 960 2 0 0" ] || e2e_fail "window geometry: $(e2e_read geometry)"

# The whole picture shows: the title on row 1, the demo's text, and the bottom row's corner.
picture_whole() {
    e2e_row_is 1 "Console demo" && e2e_row_is 4 "Keys:" && [ "$(e2e_read colour 3 1)" = "10" ]
}
for state in "full screen|1400 1100 2.1875 0 25" "window|1280 960 2 0 0" \
    "full screen again|1400 1100 2.1875 0 25" "window again|1280 960 2 0 0"; do
    name="${state%%|*}"
    geometry="${state#*|}"
    E2E_FILL=""
    [[ "$name" == full* ]] && E2E_FILL=1
    e2e_key alt+Return
    e2e_wait_until 10 "$name: $geometry" eval '[ "$(e2e_read geometry)" = "$geometry" ]'
    sleep 0.5  # settled: nothing moves it afterwards
    e2e_shot
    [ "$(e2e_read geometry)" = "$geometry" ] || e2e_fail "$name: settled at $(e2e_read geometry)"
    picture_whole || e2e_fail "$name: the picture is not whole"
    [ "$(e2e_read sharp)" = "0" ] || e2e_fail "$name: $(e2e_read sharp) pixels blurred"
    if [ -z "$E2E_FILL" ]; then
        [ "$(e2e_read count -1)" = "0" ] || e2e_fail "$name: pixels outside the 16 colours"
    fi
done
e2e_key a
e2e_wait_until 10 "a on row 6: Alt+Enter gave no key" e2e_row_is 6 "61"

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "ESC: exit status $E2E_STATUS"
e2e_pass
