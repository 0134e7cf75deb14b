# The program on a machine with no sound server and no sound card, run the way users run it
# (SDL_AUDIODRIVER unset): the reason line of a failed run always comes out, although SDL's
# probe of the sound libraries is slow to end.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"
e2e_init "$@"
sound_private_home
e2e_start_display

sound_check_reason_lines "no server" 5

e2e_pass
