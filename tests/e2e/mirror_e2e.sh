# --mirror, for a teleprompter's beam-splitter glass: the window shows the picture flipped left
# to right, in a window and in full screen, and the keys work as ever.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display
printf 'Peilikuva\r\nToinen rivi\r\n' >"$E2E_WORK/talk.txt"

# flipped_row_is ROW TEXT: the last screenshot, flipped back, shows TEXT on ROW.
flipped_row_is() {
    convert "$E2E_SHOT" -flop "$E2E_WORK/flopped.png" &&
        [ "$("$E2E_TOOLS/read_screen_tool" ${E2E_FILL:+--fill} text "$E2E_WORK/flopped.png" "$1")" = "$2" ]
}

e2e_start "$E2E_WORK" "$E2E_PROGRAM" --mirror --speed 2560 talk.txt
e2e_find_window
e2e_wait_until 20 "both lines, flipped" flipped_row_is 5 "Toinen rivi"
flipped_row_is 4 "Peilikuva" || e2e_fail "row 4 flipped reads otherwise"
e2e_row_is 4 "Peilikuva" && e2e_fail "row 4 reads unflipped"
[ "$("$E2E_TOOLS/read_screen_tool" text "$E2E_WORK/flopped.png" 2 40 7)" = "Sivu: 1" ] ||
    e2e_fail "the header's page number flipped reads otherwise"
[ "$(e2e_read count -1)" = 0 ] || e2e_fail "pixels outside the 16 colours"

e2e_start_window_manager
e2e_key alt+Return
E2E_FILL=1
e2e_wait_until 10 "full screen, flipped" eval \
    '[ "$(e2e_read geometry)" = "1400 1100 2.1875 0 25" ] && flipped_row_is 4 "Peilikuva"'
[ "$(e2e_read sharp)" = 0 ] || e2e_fail "full screen: $(e2e_read sharp) pixels blurred"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "ESC: exit status $E2E_STATUS"
e2e_pass
