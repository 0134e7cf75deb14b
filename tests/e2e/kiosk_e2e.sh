# An unattended screen and a talk driven by a key script: --page-wait turns every page by
# itself and starts the text again at its end, round and round, while the keyboard still works;
# --keys presses a script's keys at their moments (its ESC ends the program). A key script or a
# recording that can't be used is one line and status 2 before any window opens.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# run_without_display ARGS...: the program with no display; sets status, out and err.
run_without_display() {
    status=0
    (cd "$E2E_WORK" && env -u DISPLAY LANGUAGE=en "$E2E_PROGRAM" "$@" </dev/null >out.txt 2>err.txt) ||
        status=$?
    out="$(cat "$E2E_WORK/out.txt")"
    err="$(cat "$E2E_WORK/err.txt")"
}
end_message_start="Teksti loppui,"
# Page 1 one line, page 2 one line and the end of the text.
{
    printf 'Ensimm%sinen sivu\r\n' $'\xe4'
    for n in $(seq 2 22); do printf '\r\n'; done
    printf 'Toinen sivu\r\n'
} >"$E2E_WORK/talk.txt"
printf '1 Return\nsoon Escape\n' >"$E2E_WORK/bad.keys"
while IFS='|' read -r words reason; do
    # shellcheck disable=SC2086  # the words are meant to split
    run_without_display $words
    [ "$status" -eq 2 ] || e2e_fail "'$words': status $status, stderr '$err'"
    [ -z "$out" ] || e2e_fail "'$words': wrote '$out' on the standard output"
    [ "$err" = "sunvarolmi: $reason" ] || e2e_fail "'$words': stderr '$err'"
done <<'CASES'
talk.txt --keys missing.keys|cannot read missing.keys: No such file or directory
talk.txt --keys /dev/zero|cannot read /dev/zero: longer than 1024 KiB: no key script of 'SECONDS KEY' lines
talk.txt --keys .|cannot read .: Is a directory
--keys bad.keys talk.txt|bad.keys: line 2: bad time 'soon'
talk.txt --record no/such/folder/talk.keys|cannot write no/such/folder/talk.keys: No such file or directory
CASES

e2e_start_display
page_one() { [ "$(e2e_read text 2 40 7)" = "Sivu: 1" ] && e2e_row_is 4 "Ensimm"$'\x84'"inen sivu"; }
page_two() {
    e2e_row_is 4 "Toinen sivu" &&
        [ "$(e2e_read text 5 1 ${#end_message_start})" = "$end_message_start" ]
}

e2e_start "$E2E_WORK" "$E2E_PROGRAM" --page-wait 1 --speed 2560 talk.txt
e2e_find_window
for round in 1 2; do
    e2e_wait_until 20 "page 1, round $round" page_one
    e2e_wait_until 20 "page 2 and the end of the text, round $round" page_two
done
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after ESC"

printf '# the clicks on, then the end\n0.2 space\n1.5 Escape\n' >"$E2E_WORK/drive.keys"
e2e_start "$E2E_WORK" "$E2E_PROGRAM" --keys drive.keys --speed 2560 talk.txt
e2e_find_window
e2e_wait_until 20 "page 1 with the clicks on" page_one
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after the script's ESC"
e2e_window_gone || e2e_fail "window still there after the script's ESC"
e2e_pass
