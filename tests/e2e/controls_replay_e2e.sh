# A talk given with the controls of a person's presentation, recorded with --record in Xvfb
# (Page Down finishing a page and turning it, a black screen, a held page, Page Up back to a
# page shown whole, a page number past the end, another back to a presented page) and replayed by
# sunvarolmi-render --keys: every prompt of the replay is the live window's, pixel for pixel.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
render="$E2E_TOOLS/../render/sunvarolmi-render"
[ -x "$render" ] || e2e_fail "no renderer at $render"
e2e_start_display

source "$(dirname "$0")/controls_lib.sh"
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
e2e_replay_is_live "$prompts" controls-replay
e2e_pass
