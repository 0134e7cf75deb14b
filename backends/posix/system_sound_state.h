#pragma once
// Where the sound libraries under SDL keep their state. libpulse, probed by SDL even on a
// machine without PulseAudio, makes a runtime folder of its own when it finds none: with
// XDG_RUNTIME_DIR unset a link ~/.config/pulse/<machine-id>-runtime (and a folder in /tmp it
// points to), with it set $XDG_RUNTIME_DIR/pulse. Where no server has made that place, none
// can be reached through it, so the program points libpulse at a private folder in the temporary
// folder instead, removed at the end, whose socket is a link to that place's: a server started
// later is reached all the same. The same for the cookie libpulse writes where there is
// none (~/.config/pulse/cookie). What a server or an earlier client made is used as it is, and
// what the user set (PULSE_RUNTIME_PATH, PULSE_COOKIE) holds. No SDL here.

namespace backends::posix {

// In main() before any thread exists (it sets the environment).
void keep_sound_state_private();
// Removes the private folder, if one was set; once the sound libraries are done. Any thread,
// also the exit guard's just before it ends the process.
void remove_private_sound_state();

}  // namespace backends::posix
