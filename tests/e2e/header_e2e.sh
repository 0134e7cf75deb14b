# Page 1's header as a user sees it in the real window: the texts in their cells and colours,
# the separator under them and the speed gauge at the start speed, read off the window's pixels.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
LC_ALL=C  # the texts below are code page 437 bytes, one character each
e2e_start_display

# Long lines keep the typist busy while the header is read.
line="Otsikon alla kirjoitetaan hitaasti pitka rivi, jotta ylarivit ehditaan lukea rauhassa."
printf '%s\r\n%s\r\n%s\r\n' "$line" "$line" "$line" >"$E2E_WORK/teksti.txt"
e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window

# The page number is the header's last text: once it shows, the rest is drawn.
e2e_wait_until 20 "the header of page 1" e2e_cell_colour_is 2 40 14

expect_text() {  # ROW COL TEXT COLOUR
    local shown
    shown="$(e2e_read text "$1" "$2" "${#3}")"
    [ "$shown" = "$3" ] || e2e_fail "row $1 column $2 shows '$shown', not '$3'"
    local column
    for column in $(seq "$2" $(($2 + ${#3} - 1))); do
        local colour
        colour="$(e2e_read colour "$1" "$column")"
        # A space between words is blank; every other cell is in the text's colour.
        [ "$colour" = "$4" ] || [ "$colour" = "-1" ] ||
            e2e_fail "row $1 column $column in colour $colour, not $4"
    done
}

expect_pixel() {  # X Y COLOUR WHAT
    local colour
    colour="$(e2e_read pixel "$1" "$2")"
    [ "$colour" = "$3" ] || e2e_fail "$4: pixel $1,$2 has colour $colour, not $3"
}


expect_text 1 5 "Sunvarolmipeskadorinuva v 1.0" 10
expect_text 1 45 $'\x8e\x84net:Poissa' 10
expect_text 1 65 "Tekstin nopeus:" 10
expect_text 2 10 $'Tekij\x84: Ouvol' 4
expect_text 2 40 "Sivu: 1 " 14

expect_pixel 0 40 10 "separator"
expect_pixel 639 40 10 "separator"
expect_pixel 320 39 0 "above the separator"
expect_pixel 320 41 0 "below the separator"
expect_pixel 500 20 10 "frame corner"
expect_pixel 630 30 10 "frame corner"
expect_pixel 630 25 10 "frame side"
expect_pixel 501 21 4 "speed bar at 300"
expect_pixel 516 29 4 "speed bar at 300"
expect_pixel 517 25 0 "clearing bar at 300"
expect_pixel 629 25 0 "clearing bar at 300"
expect_pixel 631 25 0 "right of the frame"

e2e_key Escape
e2e_wait_exit 15
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
