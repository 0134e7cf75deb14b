# A talk given with the controls of a person's presentation, recorded with --record in Xvfb
# (Page Down finishing a page and turning it, a black screen, a held page, Page Up back to a
# page shown whole, a page number past the end, another back to a presented page) and replayed by
# sunvarolmi-render --keys: every prompt of the replay is the live window's, pixel for pixel.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
render="$E2E_TOOLS/../render/sunvarolmi-render"
[ -x "$render" ] || e2e_fail "no renderer at $render"
e2e_start_display

prompt_start="Paina ENTER:i"$'\x84'
end_start="Teksti loppui,"
for line in $(seq 0 48); do
    printf 'Sivu %s rivi %s\r\n' $((line / 22 + 1)) $((line % 22 + 1))
done >"$E2E_WORK/talk.txt"

page_is() { [ "$(e2e_read text 2 40 7)" = "Sivu: $1" ]; }
prompt_on() { page_is "$1" && [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
end_on() { page_is "$1" && [ "$(e2e_read text 9 1 ${#end_start})" = "$end_start" ]; }
typing_on() { page_is "$1" && [ -n "$(e2e_read text 4)" ] && [ -z "$(e2e_read text 27)" ]; }
all_black() { [ "$(e2e_read count 0)" = 307200 ]; }
prompts=0
keep_prompt() {
    prompts=$((prompts + 1))
    cp "$E2E_SHOT" "$E2E_WORK/live-$prompts.png"
}

e2e_start "$E2E_WORK" "$E2E_PROGRAM" --record keys.txt --speed 600 --clicks talk.txt
e2e_find_window
e2e_wait_until 20 "page 1 typing" typing_on 1
e2e_key Next
e2e_wait_until 10 "page 1 finished by Page Down" prompt_on 1
keep_prompt
e2e_key Next
e2e_wait_until 10 "page 2 typing" typing_on 2
e2e_key b
e2e_wait_until 10 "the black screen" all_black
e2e_key x
e2e_wait_until 10 "page 2 back" typing_on 2
e2e_key p
sleep 1
e2e_key Pause Pause Right p
e2e_wait_until 30 "page 2's prompt" prompt_on 2
keep_prompt
e2e_key Prior
e2e_wait_until 10 "page 1 again, whole" prompt_on 1
keep_prompt
e2e_key 9 Return
e2e_wait_until 20 "the last page by a number past the end" end_on 3
keep_prompt
e2e_key 2 Next
e2e_wait_until 10 "page 2 again, whole" prompt_on 2
keep_prompt
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
for key in PageDown b Other p Pause Right PageUp 9 Return 2 Escape; do
    grep -q " $key\$" "$E2E_WORK/keys.txt" || e2e_fail "no $key in the recording: $(cat "$E2E_WORK/keys.txt")"
done

"$render" --speed 600 --clicks --scale 1 --keys "$E2E_WORK/keys.txt" "$E2E_WORK/talk.txt" \
    "$E2E_WORK/pages/" 2>"$E2E_WORK/render.txt" || e2e_fail "render: $(cat "$E2E_WORK/render.txt")"
rendered="$(find "$E2E_WORK/pages" -name 'page-*.png' | wc -l)"
[ "$rendered" -eq "$prompts" ] || e2e_fail "the replay stood at $rendered prompts, the talk at $prompts"
for prompt in $(seq 1 "$prompts"); do
    "$E2E_TOOLS/read_screen_tool" picture "$E2E_WORK/live-$prompt.png" "$E2E_WORK/live-$prompt-picture.png" ||
        e2e_fail "cannot read the live picture of prompt $prompt"
    differing="$(compare -metric AE "$E2E_WORK/live-$prompt-picture.png" \
        "$E2E_WORK/pages/page-00$prompt.png" null: 2>&1)" || true
    if [ "$differing" != 0 ]; then
        E2E_LAST_SHOT="$E2E_WORK/live-$prompt.png"
        cp "$E2E_WORK/pages/page-00$prompt.png" "$E2E_KEEP/controls-replay-$prompt.png" 2>/dev/null
        e2e_fail "prompt $prompt: the replay differs from the live window in $differing pixels"
    fi
done
e2e_pass
