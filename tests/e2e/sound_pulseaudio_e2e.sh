# The program on a real PulseAudio, run the way users run it (SDL_AUDIODRIVER unset): the server
# found when it starts after the program, the clicks
# that reach the default sink against the characters typed, the stream's life, the sound back
# after the server was killed and started again, the pace of typing with the tone ring full,
# the reason line of a failed run with a null sink as the default device (a slow one to
# close), the typing going on through stalls of the server, a kiosk run's clicks (the
# presentation clock's path) through the same recovering device, and the idle, suspended null
# sink of a machine without a sound card never taken for a lost device.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sound_lib.sh"
e2e_init "$@"
sound_private_home
e2e_start_display
sound_check_late_server sound_start_pulseaudio

sound_check_reason_lines pulseaudio 3
sound_check_clicks sound_start_pulseaudio
sound_check_full_ring 3
sound_check_stall
sound_check_page_wait sound_start_pulseaudio
sound_check_idle_sink

e2e_pass
