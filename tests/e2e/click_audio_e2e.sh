# The click through the real audio output: SDL's disk driver writes what the device would play,
# and the file shows every click's pitch and length, back-to-back clicks as one tone, and the
# pitch and length of a longer note.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
tool="$E2E_TOOLS/tone_tool"
[ -x "$tool" ] || e2e_fail "no $tool"

# play NAME TEXT COUNT [PAUSE_MS]: plays into NAME.raw and leaves the tone list in NAME.txt
play() {
    local raw="$E2E_WORK/$1.raw"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" "$tool" play "$2" "$3" "${4:-0}" \
        >"$E2E_WORK/$1.play" 2>/dev/null || e2e_fail "$1: tone_tool play failed"
    grep -q '^device=1 rate=48000$' "$E2E_WORK/$1.play" ||
        e2e_fail "$1: no disk device at 48000 Hz: $(cat "$E2E_WORK/$1.play")"
    "$tool" measure "$raw" 48000 >"$E2E_WORK/$1.txt" || e2e_fail "$1: measuring failed"
}

# expect NAME TONES LENGTH_MS FREQUENCY_HZ: that many tones, each of that length within two
# samples and that pitch within 0.1%
expect() {
    local list="$E2E_WORK/$1.txt"
    grep -q "^tones=$2 " "$list" || e2e_fail "$1: expected $2 tones, heard: $(cat "$list")"
    awk -v want_ms="$3" -v want_hz="$4" '
        /^tone / {
            split($3, l, "="); split($4, f, "=")
            if (l[2] - want_ms > 0.042 || want_ms - l[2] > 0.042) bad = bad " length " l[2]
            if (f[2] - want_hz > want_hz * 0.001 || want_hz - f[2] > want_hz * 0.001) bad = bad " pitch " f[2]
        }
        END { if (bad != "") { print bad; exit 1 } }' "$list" >"$E2E_WORK/$1.bad" ||
        e2e_fail "$1: $(cat "$E2E_WORK/$1.bad") in: $(cat "$list")"
}

# A click: 6 ticks of 2048 / 1,193,180 s, 10.2985 ms, at 1,193,180 / 760 Hz.
play one_click mbo4t255l64g 1
expect one_click 1 10.2985 1569.97

# Five clicks at once: one unbroken tone of 30 ticks.
play five_clicks mbo4t255l64g 5
expect five_clicks 1 51.4925 1569.97

# Clicks 60 ms apart: three separate clicks.
play three_clicks mbo4t255l64g 3 60
expect three_clicks 3 10.2985 1569.97

# A click after more than a second of silence: the device has been closed meanwhile and opens
# again for it (the disk driver then starts its file anew), and the click still sounds whole.
play after_silence mbo4t255l64g 2 1600
expect after_silence 1 10.2985 1569.97

# A at octave 2, an eighth at tempo 120, legato: 100 units, 150 ticks, 257.46 ms, 440.12 Hz.
play long_note mbmlt120o2l8a 1
expect long_note 1 257.4643 440.1254

e2e_pass
