# A line being typed as a user sees and hears it in the real window: red with its yellow next
# character, the right arrow lengthening the gauge, the left arrow slowing the typing down, the
# space bar turning the clicks on (heard in the audio written by SDL's disk driver) and the
# header telling so on the next page, ENTER finishing a line, ESC ending the program mid-line.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
LC_ALL=C  # the texts below are code page 437 bytes, one character each
e2e_start_display

audio="$E2E_WORK/audio.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio"
audio_rate=48000  # what the program asks for: mono, signed 16-bit

# Page 1: one long line and empty ones up to the page prompt; page 2: another long line.
line="Kirjoituskone naputtaa rivin merkki kerrallaan, punaisella ja keltaisella.."
[ ${#line} -lt 79 ] || e2e_fail "the test line must fit"
{
    printf '%s\r\n' "$line"
    for _ in $(seq 21); do printf '\r\n'; done
    printf '%s\r\n' "$line"
} >"$E2E_WORK/teksti.txt"
e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window

pixel_is() {  # X Y COLOUR
    [ "$(e2e_read pixel "$1" "$2")" = "$3" ]
}
bar_y=25
e2e_wait_until 20 "typing started" e2e_cell_colour_is 4 1 4
pixel_is 516 $bar_y 4 && pixel_is 517 $bar_y 0 || e2e_fail "gauge not at speed 300"

# Down to the lowest speed first, 50: 0.4 s for each character, so the rest of the line leaves
# time for every check below even on a loaded machine. The arrows are taken one per character.
e2e_key Left Left Left
e2e_wait_until 10 "gauge at speed 50" eval 'pixel_is 503 $bar_y 4 && pixel_is 504 $bar_y 0'

# One step faster: 150 / 20 + 501 = 508.5 ends the bar at 508 (halves go to the even pixel), and
# the clearing bar starts at 510; then back to 50.
e2e_key Right
e2e_wait_until 10 "gauge at speed 150" eval 'pixel_is 508 $bar_y 4 && pixel_is 510 $bar_y 0'
e2e_key Left
e2e_wait_until 10 "gauge back at speed 50" eval 'pixel_is 503 $bar_y 4 && pixel_is 504 $bar_y 0'

# Mid-line: the typed part red (spaces blank), the next character yellow, nothing after it.
mid_line() {
    local shown typed
    shown="$(e2e_read text 4)"
    typed=${#shown}
    [ "$typed" -ge 2 ] && [ "$typed" -lt ${#line} ] || return 1
    [ "$shown" = "${line:0:typed}" ] || return 1
    e2e_cell_colour_is 4 "$typed" 14 && e2e_cell_colour_is 4 1 4 &&
        e2e_cell_colour_is 4 $((typed - 1)) 4
}
e2e_wait_until 10 "the line red with a yellow next character" mid_line
first="$(e2e_read text 4)"
typed_on() {
    local shown
    shown="$(e2e_read text 4)"
    [ ${#shown} -gt ${#first} ] && mid_line
}
sleep 1.2  # three characters at speed 50
e2e_wait_until 10 "the line typed on" typed_on

# Clicks on; the header of this page still says they are off.
[ -s "$audio" ] || e2e_fail "no audio written to $audio"
# The device closes after a second without sound and opens again for the first click, and the
# disk driver then starts its file anew: what it held before the space bar is kept here.
cp "$audio" "$E2E_WORK/before-space.raw"
e2e_key space
sleep 1.5
e2e_shot
[ "$(e2e_read text 1 51 6)" = "Poissa" ] || e2e_fail "the header changed before the next page"

# ENTER: the rest of the line at once, in red; the empty lines bring the page prompt.
e2e_key Return
e2e_wait_until 10 "line 1 whole in red" e2e_row_is 4 "$line"
e2e_cell_colour_is 4 ${#line} 4 || e2e_fail "the last character of line 1 is not red"
e2e_wait_until 10 "the page prompt" e2e_cell_colour_is 27 1 10

# The clicks: nothing before the space bar, then 1,570 Hz square-wave bursts.
python3 - "$E2E_WORK/before-space.raw" "$audio" "$audio_rate" <<'EOF' || e2e_fail "clicks not as expected"
import struct, sys
def samples_of(path):
    data = open(path, "rb").read()
    data = data[: len(data) // 2 * 2]
    return struct.unpack("<%dh" % (len(data) // 2), data)
before, after, rate = samples_of(sys.argv[1]), samples_of(sys.argv[2]), int(sys.argv[3])
loud = 1000
if any(abs(s) > loud for s in before):
    sys.exit("sound before the space bar")
# Stretches of sound: runs of samples with gaps shorter than a few periods.
bursts, start, last = [], None, None
for i, s in enumerate(after):
    if abs(s) > loud:
        if start is None or i - last > rate // 1000:
            if start is not None:
                bursts.append((start, last))
            start = i
        last = i
if start is not None:
    bursts.append((start, last))
if len(bursts) < 2:
    sys.exit("fewer than two clicks after the space bar: %d" % len(bursts))
crossings = periods = 0.0
for first, final in bursts:
    signs = [after[i] > 0 for i in range(first, final + 1)]
    changes = sum(1 for a, b in zip(signs, signs[1:]) if a != b)
    crossings += changes
    periods += (final - first) / rate
frequency = crossings / 2 / periods
print("clicks: %d bursts, %.1f Hz" % (len(bursts), frequency))
if abs(frequency - 1569.97) > 1569.97 * 0.03:
    sys.exit("click pitch %.1f Hz" % frequency)
EOF

# Page 2's header shows the clicks on; its line types; ESC ends the program mid-line.
e2e_key Return
header_says_clicks_on() {
    [ "$(e2e_read text 1 51 6)" = $'P\x84\x84ll\x84' ]
}
e2e_wait_until 10 "page 2 with clicks on" header_says_clicks_on
e2e_wait_until 10 "page 2 typing" mid_line
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_window_gone || e2e_fail "window still there"
e2e_pass
