# The page loop of the real program in Xvfb with real key presses: page 1, ENTER to page 2, the
# end-of-text message below the last line, ENTER starting again at page 1, ESC ending with exit
# status 0 and the window gone; then a directory without teksti.txt: its message, a key ends
# with status 1 and one line on the standard error.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

end_message_start="Teksti loppui,"
prompt_start="Paina ENTER:i"$'\x84'
missing_message="Tiedostoa Teksti.txt ei l"$'\x94'"ytynyt tai se oli v"$'\x84\x84'"r"$'\x84'"nlainen."

# 25 short lines: page 1 holds 22, page 2 the last 3.
for n in $(seq -w 1 25); do printf 'L%s\r\n' "$n"; done >"$E2E_WORK/teksti.txt"

prompt_shown() { [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
page_one_shown() {
    e2e_row_is 4 "L01" && e2e_row_is 25 "L22" && prompt_shown && e2e_cell_colour_is 27 1 10
}
end_shown() {
    e2e_row_is 4 "L23" && e2e_row_is 6 "L25" &&
        [ "$(e2e_read text 7 1 ${#end_message_start})" = "$end_message_start" ] &&
        e2e_cell_colour_is 7 1 10 && e2e_row_is 27 ""
}

e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 30 "page 1 with its prompt" page_one_shown
e2e_key Return
e2e_wait_until 20 "page 2 and the end-of-text message on row 7" end_shown
e2e_key Return
e2e_wait_until 30 "page 1 again after the restart" page_one_shown
[ "$(e2e_read text 2 40 7)" = "Sivu: 1" ] || e2e_fail "the restarted page is not page 1"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after ESC"
e2e_window_gone || e2e_fail "window still there after ESC"

mkdir "$E2E_WORK/empty"
e2e_start "$E2E_WORK/empty" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 20 "the file-missing message" e2e_row_is 1 "$missing_message"
e2e_cell_colour_is 1 1 10 || e2e_fail "the file-missing message is not light green"
e2e_row_is 2 "" || e2e_fail "more than the file-missing message on the screen"
e2e_key a
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS after the key"
[ "$(cat "$E2E_WORK/stderr.txt")" = "sunvarolmi: cannot open teksti.txt" ] ||
    e2e_fail "stderr after the file-missing screen: $(cat "$E2E_WORK/stderr.txt")"
e2e_window_gone || e2e_fail "window still there after the key"
e2e_pass
