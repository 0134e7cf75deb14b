# The controls of a person's presentation with real key presses in Xvfb: Page Down finishing a
# page and turning it, Page Up and Home showing a page whole, End typing the last page, a page
# number and ENTER, B and . blacking the screen (ESC then only ends the black), P and Pause
# holding the typing; then the classic run, where the same keys do nothing.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

source "$(dirname "$0")/controls_lib.sh"
# The picture stands still for a second.
still() {
    e2e_shot "$E2E_WORK/before.png"
    sleep 1
    e2e_shot "$E2E_WORK/after.png"
    [ "$(compare -metric AE "$E2E_WORK/before.png" "$E2E_WORK/after.png" null: 2>&1)" = 0 ]
}

e2e_start "$E2E_WORK" "$E2E_PROGRAM" --speed 600 talk.txt
e2e_find_window
e2e_wait_until 20 "page 1 typing" typing_on 1
e2e_key Next
e2e_wait_until 5 "page 1 finished at once by Page Down" prompt_on 1
e2e_row_is 25 "Sivu 1 rivi 22" || e2e_fail "page 1 is not whole"
e2e_key Next
e2e_wait_until 10 "page 2 typing after Page Down" typing_on 2

for key in b period; do
    e2e_key "$key"
    e2e_wait_until 10 "the black screen of $key" all_black
    still || e2e_fail "the black screen of $key did not stand still"
    e2e_key Escape
    e2e_wait_until 10 "page 2 back after the black of $key" typing_on 2
done
for key in p Pause; do
    e2e_key "$key"
    sleep 0.3
    still || e2e_fail "$key did not hold the typing"
    e2e_key Right "$key"
    e2e_shot "$E2E_WORK/before.png"
    sleep 1
    e2e_shot
    [ "$(compare -metric AE "$E2E_WORK/before.png" "$E2E_SHOT" null: 2>&1)" != 0 ] ||
        e2e_fail "the typing did not go on after $key again"
done

e2e_key Prior
e2e_wait_until 5 "page 1 whole after Page Up" prompt_on 1
e2e_key Prior Home
sleep 0.5
e2e_wait_until 5 "page 1 stays after Page Up and Home on it" prompt_on 1
e2e_key End
e2e_wait_until 20 "the last page, typed" end_on 3
e2e_row_is 4 "Sivu 3 rivi 1" || e2e_fail "page 3 is not the last"
e2e_key 2 Return
e2e_wait_until 30 "page 2 by its number" prompt_on 2
e2e_key 7 5 Next
e2e_wait_until 5 "page 75 is the last page, presented" end_on 3
e2e_key Home
e2e_wait_until 5 "Home: page 1 whole" prompt_on 1
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"

# The classic run: the same keys while typing and at the prompt are keys without a use.
mkdir "$E2E_WORK/classic"
cp "$E2E_WORK/talk.txt" "$E2E_WORK/classic/teksti.txt"
e2e_start "$E2E_WORK/classic" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 20 "the classic page 1 typing" typing_on 1
e2e_key Next b period p Pause End
sleep 1
e2e_shot
typing_on 1 || e2e_fail "the classic run took a new key"
e2e_key Prior Home Pause p
e2e_wait_until 60 "the classic page 1's prompt" prompt_on 1
e2e_key Next Prior Home End 3 b
sleep 0.5
e2e_shot
prompt_on 1 || e2e_fail "the classic run's prompt took a new key"
e2e_key Return
e2e_wait_until 10 "the classic page 2" typing_on 2
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "classic: exit status $E2E_STATUS"
e2e_pass
