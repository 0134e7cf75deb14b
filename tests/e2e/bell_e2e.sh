# Byte 7 on the desktop: the real program, with no terminal, sounds its beep through the tone
# output. SDL's disk driver writes what the device plays: a line that is the bell alone prints
# it twice (the next character, then the typed line), back to back. The beep sounds beside the
# clicks, so the second bell does not wait for the first beep: it starts the beep afresh, and
# one beep of 0.2 s at 896 Hz is heard (a tick longer should a tick fall between the two).
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display
tool="$E2E_TOOLS/tone_tool"
[ -x "$tool" ] || e2e_fail "no $tool"

raw="$E2E_WORK/bell.raw"
printf '\a\r\nRivi\r\n' >"$E2E_WORK/teksti.txt"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw"
e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 20 "the line after the bell" e2e_row_is 5 "Rivi"
sleep 0.5
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
"$tool" measure "$raw" 48000 >"$E2E_WORK/bell.txt" || e2e_fail "measuring failed"
# 116 ticks of 2048 / 1,193,180 s is 199.10 ms (117 ticks 200.82 ms); 1,193,180 / 1331 Hz is
# 896.46 Hz.
grep -q "^tones=1 " "$E2E_WORK/bell.txt" || e2e_fail "expected 1 beep: $(cat "$E2E_WORK/bell.txt")"
awk '/^tone / {
        split($3, l, "="); split($4, f, "=")
        if (l[2] < 198.9 || l[2] > 201.0 || f[2] < 895.5 || f[2] > 897.4) bad = bad " " $0
    }
    END { if (bad != "") { print bad; exit 1 } }' "$E2E_WORK/bell.txt" >"$E2E_WORK/bell.bad" ||
    e2e_fail "beeps: $(cat "$E2E_WORK/bell.bad")"
e2e_pass
