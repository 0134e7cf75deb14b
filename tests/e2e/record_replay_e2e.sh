# A live talk recorded with --record and replayed by sunvarolmi-render --keys: real key presses
# in Xvfb (speed changes, clicks on, ENTER finishing a line and at a prompt, a key with no use,
# ESC), then each prompt's picture of the replay is the live window's, pixel for pixel, the
# replay ends at the recorded ESC, and its clicks are the ones the live sound device played.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
render="$E2E_TOOLS/../render/sunvarolmi-render"
[ -x "$render" ] || e2e_fail "no renderer at $render"
e2e_start_display

prompt_start="Paina ENTER:i"$'\x84'
end_message_start="Teksti loppui,"
# Page 1: five lines typed and a pause; page 2: three lines and the end of the text.
{
    for n in 1 2 3 4 5; do printf 'Rivi %s: nopeus muuttuu kesken rivin, klikit mukaan\r\n' "$n"; done
    printf 'TAUKO\r\n'
    for n in $(seq 7 22); do printf '\r\n'; done
    for n in 1 2 3; do printf 'Toinen sivu %s: koko rivi kerralla ENTER:ll%s\r\n' "$n" $'\xe4'; done
} >"$E2E_WORK/talk.txt"

prompt_shown() { [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
end_shown() {
    [ "$(e2e_read text 7 1 ${#end_message_start})" = "$end_message_start" ]
}
typing_row() { [ -n "$(e2e_read text "$1")" ]; }

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$E2E_WORK/live.raw" \
    e2e_start "$E2E_WORK" "$E2E_PROGRAM" --record keys.txt --speed 400 talk.txt
e2e_find_window
e2e_wait_until 20 "line 1 typing" typing_row 4
e2e_key Right Right space
e2e_wait_until 20 "line 2 typing" typing_row 5
e2e_key Left Right Right Right
e2e_wait_until 30 "page 1's prompt" prompt_shown
cp "$E2E_SHOT" "$E2E_WORK/live-1.png"
e2e_key Return
e2e_wait_until 20 "page 2 typing" typing_row 4
# Fast enough that the clicks set the pace, then a line finished at once.
e2e_key Right Right Right Right Right Right Right Right Right Right Right Right Right Return
e2e_wait_until 30 "the end of the text" end_shown
cp "$E2E_SHOT" "$E2E_WORK/live-2.png"
e2e_key x Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_log "recorded: $(grep -vc "^#" "$E2E_WORK/keys.txt") keys"

for key in Right space Left Return Other Escape; do
    grep -q " $key\$" "$E2E_WORK/keys.txt" || e2e_fail "no $key in the recording: $(cat "$E2E_WORK/keys.txt")"
done
[ "$(tail -n 1 "$E2E_WORK/keys.txt" | cut -d' ' -f2)" = Escape ] ||
    e2e_fail "the recording does not end with Escape: $(cat "$E2E_WORK/keys.txt")"

"$render" --speed 400 --scale 1 --keys "$E2E_WORK/keys.txt" "$E2E_WORK/talk.txt" \
    "$E2E_WORK/pages/" 2>"$E2E_WORK/render.txt" || e2e_fail "render: $(cat "$E2E_WORK/render.txt")"
e2e_replay_is_live 2 record-replay-page

# The replay lasts as long as the talk did, to the recorded ESC, within two frames.
"$render" --speed 400 --scale 1 --keys "$E2E_WORK/keys.txt" "$E2E_WORK/talk.txt" \
    "$E2E_WORK/talk.mp4" 2>"$E2E_WORK/render.txt" || e2e_fail "render: $(cat "$E2E_WORK/render.txt")"
length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$E2E_WORK/talk.mp4")"
ended="$(tail -n 1 "$E2E_WORK/keys.txt" | cut -d' ' -f1)"
awk -v lasts="$length" -v ended="$ended" \
    'BEGIN { d = lasts - ended; if (d < 0) d = -d; exit !(d <= 2 / 30) }' ||
    e2e_fail "the replay lasts $length s, the talk ended at $ended s"
e2e_pass
