# A person's text changed on disk while it is presented, in Xvfb: saved in place and saved as a
# new file renamed over it, it is read again within moments at the same page, shown whole as it
# had been presented, with one line on the standard error; removed, it keeps the text already
# read (Home still shows page 1) with one line naming the reason. The watch wakes nothing at a
# still page.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

prompt_start="Paina ENTER:i"$'\x84'
write_text() {  # write_text WORD FILE: two pages whose lines start with WORD
    for line in $(seq 0 29); do
        printf '%s %s rivi %s\r\n' "$1" $((line / 22 + 1)) $((line % 22 + 1))
    done >"$2"
}
write_text Vanha "$E2E_WORK/talk.txt"
page_is() { [ "$(e2e_read text 2 40 7)" = "Sivu: $1" ]; }
prompt_on() { page_is "$1" && [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
first_line_is() { page_is "$1" && e2e_row_is 4 "$2"; }
stderr_has() { [ "$(grep -c -- "$1" "$E2E_WORK/stderr.txt")" -eq "$2" ]; }
switches() {
    cat /proc/"$E2E_PID"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches:/ { sum += $2 } END { print sum + 0 }'
}

e2e_start "$E2E_WORK" "$E2E_PROGRAM" --speed 2560 talk.txt
e2e_find_window
e2e_wait_until 20 "page 1's prompt" prompt_on 1
sleep 1.5
before=$(switches)
sleep 2
after=$(switches)
[ $((after - before)) -le 2 ] || e2e_fail "$((after - before)) wake-ups in 2 s at a still page"

# Saved in place: the same page, whole, at once (no typing).
write_text Uusi "$E2E_WORK/talk.txt"
e2e_wait_until 5 "page 1 read again" first_line_is 1 "Uusi 1 rivi 1"
prompt_on 1 || e2e_fail "page 1 read again was not shown whole"
stderr_has "talk.txt muuttui; luettu uudelleen, sivulla 1" 1 || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"

# Page 2 presented, then a new file renamed over the text.
e2e_key Return
e2e_wait_until 20 "page 2's end" first_line_is 2 "Uusi 2 rivi 1"
write_text Kolmas "$E2E_WORK/talk.new"
mv "$E2E_WORK/talk.new" "$E2E_WORK/talk.txt"
e2e_wait_until 5 "page 2 read again after the rename" first_line_is 2 "Kolmas 2 rivi 1"
stderr_has "talk.txt muuttui; luettu uudelleen, sivulla 2" 1 || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"

# Removed: the text already read stays (the reason in the language the run speaks).
rm "$E2E_WORK/talk.txt"
e2e_wait_until 5 "the line about the removed text" stderr_has \
    "tiedostoa talk.txt ei voi lukea uudelleen: .*; jo luettu teksti jää" 1
e2e_key Home
e2e_wait_until 5 "page 1 of the text kept" first_line_is 1 "Kolmas 1 rivi 1"
prompt_on 1 || e2e_fail "page 1 of the kept text is not whole"
kill -0 "$E2E_PID" || e2e_fail "the program ended"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(wc -l <"$E2E_WORK/stderr.txt")" -eq 3 ] || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"
e2e_pass
