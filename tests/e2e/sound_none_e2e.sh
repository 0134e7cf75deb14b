# The program on a machine with no sound server and no sound card, run the way users run it
# (SDL_AUDIODRIVER unset): the reason line of a failed run always comes out, although SDL's
# probe of the sound libraries is slow to end; and with the clicks on, nothing of SDL's audio
# stays running once no device could be opened, so a still page wakes nothing; and the probe
# leaves nothing behind in the home or the temporary folder.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"
e2e_init "$@"
sound_private_home
e2e_start_display

sound_check_reason_lines "no server" 5
# Nor with XDG_RUNTIME_DIR unset, where libpulse would make ~/.config/pulse/<machine-id>-runtime.
(
    unset XDG_RUNTIME_DIR
    sound_check_reason_lines "no server, no XDG_RUNTIME_DIR" 1
) || exit 1

{
    printf 'abcdefgh\r\n'
    for _ in $(seq 21); do printf '\r\n'; done
} >"$E2E_WORK/clicks.txt"
sound_start_program --clicks clicks.txt
e2e_wait_until 20 "the text typed" eval 'e2e_row_is 4 abcdefgh && sound_prompt_shown'
sound_check_still_page "no server"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"
sound_check_nothing_left "no server"

e2e_pass
