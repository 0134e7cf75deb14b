# --record - in a pipe: the heading and then each key reach the reader as they are taken, while
# the talk goes on; a reader that goes away mid-talk costs one line on the standard error, and
# the talk neither stops nor stalls.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

prompt_start="Paina ENTER:i"$'\x84'
{
    for page in 1 2 3; do
        printf 'Sivu %s\r\n' "$page"
        for n in $(seq 2 22); do printf '\r\n'; done
    done
} >"$E2E_WORK/talk.txt"
prompt_shown() { [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
page_shown() { prompt_shown && e2e_row_is 4 "Sivu $1"; }

mkfifo "$E2E_WORK/keys.fifo"
cat "$E2E_WORK/keys.fifo" >"$E2E_WORK/got.txt" &
reader=$!
(cd "$E2E_WORK" && exec "$E2E_PROGRAM" --record - --speed 2000 talk.txt </dev/null \
    >"$E2E_WORK/keys.fifo" 2>"$E2E_WORK/stderr.txt") &
E2E_PID=$!
e2e_find_window
e2e_wait_until 20 "page 1's prompt" page_shown 1
head -n 1 "$E2E_WORK/got.txt" | grep -q '^# The keys of a talk given with sunvarolmi --record' ||
    e2e_fail "no heading first: $(cat "$E2E_WORK/got.txt")"
e2e_key Return
e2e_wait_until 20 "page 2's prompt" page_shown 2
grep -q '^[0-9.]* Return$' "$E2E_WORK/got.txt" ||
    e2e_fail "the Return taken is not in the pipe while the talk goes on: $(cat "$E2E_WORK/got.txt")"

kill "$reader"
wait "$reader" 2>/dev/null
e2e_key Return
e2e_wait_until 20 "page 3's prompt after the reader went" page_shown 3
e2e_key Escape
e2e_wait_exit 10
[ "$(grep -c . "$E2E_WORK/stderr.txt")" -eq 1 ] &&
    grep -q '^sunvarolmi: --record -: vakiotulosteeseen ei voi kirjoittaa (Katkennut putki); esitys jatkuu' \
        "$E2E_WORK/stderr.txt" || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"
# The recording lacks keys: the run says so in its status too.
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
