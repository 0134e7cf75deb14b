# The window as a user meets it: its size, the colours of printed text, real key presses and the
# results they give, ESC ending with status 0 and the window gone, and SIGTERM / SIGINT ending
# the real program the same orderly way.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

e2e_start "$E2E_WORK" "$E2E_TOOLS/console_demo_tool"
e2e_find_window
e2e_wait_until 10 "the demo's text" e2e_row_is 4 "Keys:"

# 1400x1100 fits the picture twice over: 1280x960, the picture filling it.
[ "$(e2e_read geometry)" = "1280 960 2 0 0" ] || e2e_fail "window geometry: $(e2e_read geometry)"

text_colours=(
    "1 Console_demo 14"
    "2 Red_text 4"
    "3 Light_green_text 10"
)
for line in "${text_colours[@]}"; do
    read -r row text colour <<<"$line"
    text="${text//_/ }"
    [ "$(e2e_read text "$row")" = "$text" ] || e2e_fail "row $row reads '$(e2e_read text "$row")'"
    for column in 1 3 ${#text}; do
        [ "$(e2e_read colour "$row" "$column")" = "$colour" ] ||
            e2e_fail "row $row column $column colour $(e2e_read colour "$row" "$column")"
    done
done
# Beyond the text the picture is black, and nothing but the 16 colours shows anywhere.
[ "$(e2e_read colour 2 20)" = "-1" ] || e2e_fail "row 2 column 20 not blank"
[ "$(e2e_read count -1)" = "0" ] || e2e_fail "pixels outside the 16 colours"

# Key presses (xdotool names) and the poll_key result the demo shows for each, in hex.
key_results=(
    "a|61"
    "shift+a|41"
    "Return|0D"
    "Left|00 4B"
    "Right|00 4D"
    "F1|00 3B"
    "F10|00 44"
    "F11|00 85"
    "shift+F1|00 54"
    "ctrl+F1|00 5E"
    "alt+F1|00 68"
    "shift+F12|00 88"
    "alt+x|00 2D"
    "alt+1|00 78"
    "ctrl+Left|00 73"
    "ctrl+Home|00 77"
    "ctrl+a|01"
    "ctrl+c|03"
    "ctrl+2|00 03"
    "Tab|09"
    "shift+Tab|00 0F"
    "BackSpace|08"
    "space|20"
    "Home|00 47"
    "Delete|00 53"
    "KP_Home|00 47"
    "ctrl+Up|none"
    "ctrl+Pause|none"
    "adiaeresis|84"
)
# The demo prints on rows 6 to 29, then from row 6 again.
next_row() { [ "$1" -eq 29 ] && echo 6 || echo $(($1 + 1)); }
row=6
for entry in "${key_results[@]}"; do
    key="${entry%%|*}"
    expected="${entry#*|}"
    e2e_key "$key"
    e2e_wait_until 10 "$key gives '$expected' on row $row" e2e_row_is "$row" "$expected"
    row=$(next_row "$row")
done
# A held modifier alone gives nothing: the next key's result lands on the next row.
e2e_key shift
e2e_key b
e2e_wait_until 10 "b after a lone shift on row $row" e2e_row_is "$row" "62"
# A key held down repeats: one press, then the repeats, each a result of its own.
row=$(next_row "$row")
xdotool keydown c && sleep 1.5 && xdotool keyup c || e2e_fail "holding c"
repeated() {
    local r="$row" n
    for n in 1 2 3; do
        e2e_row_is "$r" "63" || return 1
        r=$(next_row "$r")
    done
}
e2e_wait_until 10 "a held c repeating from row $row" repeated


# Resized, the picture takes the largest whole scale that fits and sits in the middle, the
# remainder black: the reader finds the text where that rule puts it.
sizes=(
    "1000 700|1000 700 1 180 110"
    "1300 1000|1300 1000 2 10 20"
)
for entry in "${sizes[@]}"; do
    size="${entry%%|*}"
    # shellcheck disable=SC2086
    xdotool windowsize --sync "$E2E_WINDOW" $size
    e2e_wait_until 10 "resized to $size: ${entry#*|}" \
        eval '[ "$(e2e_read geometry)" = "${entry#*|}" ] && e2e_row_is 2 "Red text"'
    [ "$(e2e_read colour 2 1)" = "4" ] || e2e_fail "resized to $size: red text not red"
    [ "$(e2e_read count -1)" = "0" ] || e2e_fail "resized to $size: blurred pixels"
done

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "ESC: exit status $E2E_STATUS"
e2e_window_gone || e2e_fail "window still there after ESC"

# Full screen needs a window manager to grant it. Alt+Enter fills the 1400x1100 screen's width
# with the picture, centred in a black border, sharply scaled, and gives the demo no key; a
# second Alt+Enter brings the window back.
e2e_start_window_manager
wm_pid=$E2E_HELPER_PID
e2e_start "$E2E_WORK" "$E2E_TOOLS/console_demo_tool"
e2e_find_window
e2e_wait_until 10 "the demo under a window manager" e2e_row_is 4 "Keys:"
e2e_key alt+Return
E2E_FILL=1
e2e_wait_until 10 "full screen" eval '[ "$(e2e_read geometry)" = "1400 1100 2.1875 0 25" ]'
e2e_row_is 1 "Console demo" || e2e_fail "full screen: row 1 reads '$(e2e_read text 1)'"
[ "$(e2e_read colour 3 1)" = "10" ] || e2e_fail "full screen: row 3 not light green"
[ "$(e2e_read sharp)" = "0" ] || e2e_fail "full screen: $(e2e_read sharp) pixels blurred"
E2E_FILL=""
e2e_key alt+Return
e2e_wait_until 10 "back to a window" eval '[ "$(e2e_read geometry)" = "1280 960 2 0 0" ]'
e2e_key a
e2e_wait_until 10 "a on row 6: Alt+Enter gave no key" e2e_row_is 6 "61"
e2e_close_window
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "window closed: exit status $E2E_STATUS"
kill "$wm_pid" 2>/dev/null

# The real program ends the orderly way on SIGTERM, SIGINT and its window's close button:
# status 0, the window gone.
printf 'Ensimmainen rivi\r\nToinen rivi\r\n' >"$E2E_WORK/teksti.txt"
for ending in TERM INT close; do
    e2e_start "$E2E_WORK" "$E2E_PROGRAM"
    e2e_find_window
    e2e_wait_until 10 "page 1's first line" e2e_row_is 4 "Ensimmainen rivi"
    if [ "$ending" = close ]; then e2e_close_window; else kill "-$ending" "$E2E_PID"; fi
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$ending: exit status $E2E_STATUS"
    e2e_window_gone || e2e_fail "window still there after $ending"
done

e2e_pass
