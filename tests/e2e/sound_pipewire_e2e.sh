# The program on a real PipeWire (with WirePlumber, pipewire-pulse and a session D-Bus), run the
# way users run it (SDL_AUDIODRIVER unset) and through SDL's own PipeWire driver: the server
# found when it starts after the program, the clicks
# that reach the default sink against the characters typed, the stream's life, the sound back
# after the server was killed and started again, the pace of typing with the tone ring full,
# the typing going on through stalls of the server, a kiosk run's clicks (the presentation
# clock's path) through the same recovering device, and the reason line of a failed run.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"
e2e_init "$@"
sound_private_home
e2e_start_display

for SOUND_DRIVER in "" pipewire; do
    sound_check_late_server sound_start_pipewire
    sound_check_reason_lines "pipewire ${SOUND_DRIVER:-(no driver named)}" 2
    sound_check_clicks sound_start_pipewire
    sound_check_full_ring 3
    sound_check_stall
    sound_check_page_wait sound_start_pipewire
done

e2e_pass
