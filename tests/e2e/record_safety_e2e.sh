# What --record KEYS may never do, and the ends a recorded or driven talk must take in order:
# KEYS that is the text, the key script (under any name) or a file that holds anything but an
# earlier recording is refused, status 2, with the file as it was; a run that opens no window
# leaves an earlier recording alone; a quit signal while a FIFO or the terminal is read for the
# key script, or a FIFO waits as KEYS, ends the program at once, in order; a recording takes
# KEYS's name as the window opens and holds each key as it is taken; SIGHUP ends it with its
# ESC, and its replay, ended in the midst of a character, lasts as long as the talk did.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LANGUAGE=en  # the lines on the standard error are read in English
render="$E2E_TOOLS/../render/sunvarolmi-render"
[ -x "$render" ] || e2e_fail "no renderer at $render"

talk="$E2E_WORK/talk"
mkdir -p "$talk/fold"
printf 'Puhe alkaa hitaasti, kirjain kerrallaan, ja loppuu kesken kirjaimen\r\n' >"$talk/talk.txt"
printf 'Klassinen\r\n' >"$talk/teksti.txt"
printf 'Kansion teksti\r\n' >"$talk/fold/teksti.txt"
printf '1 Return\n2 Escape\n' >"$talk/same.keys"
heading='# The keys of a talk given with sunvarolmi --record: SECONDS KEY, the moment each key'
printf '%s\n# an earlier talk\n7 Escape\n' "$heading" >"$talk/old.keys"
sums() { (cd "$talk" && find . -type f | sort | xargs md5sum); }
before="$(sums)"

# run_here ARGS...: the program in $talk with no display; sets status and err.
run_here() {
    status=0
    (cd "$talk" && exec timeout 20 env -u DISPLAY "$E2E_PROGRAM" "$@" </dev/null \
        >"$E2E_WORK/out.txt" 2>"$E2E_WORK/err.txt") || status=$?
    err="$(cat "$E2E_WORK/err.txt")"
}

while IFS='|' read -r words reason; do
    # shellcheck disable=SC2086  # the words are meant to split
    run_here $words
    [ "$status" -eq 2 ] || e2e_fail "'$words': status $status, stderr '$err'"
    [ "$err" = "sunvarolmi: $reason" ] || e2e_fail "'$words': stderr '$err'"
    [ "$(sums)" = "$before" ] || e2e_fail "'$words' changed a file: $(sums)"
done <<'CASES'
--record talk.txt talk.txt|--record talk.txt: is the text talk.txt
--record ./fold/../talk.txt talk.txt|--record ./fold/../talk.txt: is the text talk.txt
--record fold/teksti.txt fold|--record fold/teksti.txt: is the text fold/teksti.txt
--record teksti.txt|--record teksti.txt: is the text teksti.txt
--record talk.txt|--record talk.txt: holds something other than a recording, and a recording replaces only an earlier one
--keys same.keys --record same.keys talk.txt|--record same.keys: is the key script same.keys
--record fold talk.txt|--record fold: is a folder
CASES
ln "$talk/talk.txt" "$talk/link.keys"
run_here --record link.keys talk.txt
[ "$status" -eq 2 ] && [ "$err" = "sunvarolmi: --record link.keys: is the text talk.txt" ] ||
    e2e_fail "a hard link to the text: status $status, stderr '$err'"
rm "$talk/link.keys"

# No window to open: the earlier recording stays whole, and nothing is left beside it.
run_here --record old.keys talk.txt
[ "$status" -eq 1 ] || e2e_fail "no display: status $status, stderr '$err'"
[ "$(sums)" = "$before" ] || e2e_fail "no display: a file changed: $(sums)"
[ -z "$(find "$talk" -name '.*part*')" ] || e2e_fail "left: $(find "$talk" -name '.*part*')"

# A quit signal before the window: the program waits for a FIFO's writer (--keys) or reader
# (--record) and ends at once, status 0, with nothing left.
mkfifo "$talk/putki"
for entry in "--keys|TERM" "--keys|INT" "--keys|HUP" "--record|TERM" "--record|INT" "--record|HUP"; do
    IFS='|' read -r option signal <<<"$entry"
    (cd "$talk" && exec env -u DISPLAY "$E2E_PROGRAM" "$option" putki talk.txt </dev/null \
        >/dev/null 2>"$E2E_WORK/err.txt") &
    pid=$!
    # Once it waits for the FIFO's other end (a loaded machine may take a while to get there).
    for _ in $(seq 100); do
        [ "$(cat "/proc/$pid/wchan" 2>/dev/null)" = wait_for_partner ] && break
        sleep 0.1
    done
    kill -"$signal" "$pid"
    ended=""
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || { ended=yes; break; }
        sleep 0.1
    done
    if [ -z "$ended" ]; then
        kill -KILL "$pid"
        e2e_fail "$option FIFO: SIG$signal did not end the program"
    fi
    status=0
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || e2e_fail "$option FIFO, SIG$signal: status $status"
    [ ! -s "$E2E_WORK/err.txt" ] || e2e_fail "$option FIFO: stderr $(cat "$E2E_WORK/err.txt")"
    [ "$(find "$talk" -newer "$talk/putki" -type f)" = "" ] ||
        e2e_fail "$option FIFO left $(find "$talk" -newer "$talk/putki" -type f)"
done
rm "$talk/putki"
# The key script read from the terminal, and Ctrl+C typed there.
mkdir -p "$E2E_PTY_DIR"
cp "$talk/talk.txt" "$E2E_PTY_DIR/"
e2e_pty_start --key-on "" $'\x03' -- env -u DISPLAY "$E2E_PROGRAM" --keys /dev/stdin talk.txt
wait "$E2E_PTY_RUNNER" || e2e_fail "the pty runner failed"
E2E_PID=""
grep -qx "status=0" "$E2E_PTY_RESULT" || e2e_fail "Ctrl+C at --keys /dev/stdin: $(cat "$E2E_PTY_RESULT")"

# A recorded talk at speed 50: KEYS is the new recording as soon as the window is open, each
# key in it as it is taken; SIGHUP ends the talk in the midst of a character.
e2e_start_display
e2e_start "$talk" "$E2E_PROGRAM" --speed 50 --record old.keys talk.txt
e2e_find_window
typing() { [ -n "$(e2e_read text 4)" ]; }
e2e_wait_until 20 "the first character typed" typing
grep -q -- "--speed 50 --language en --keys" "$talk/old.keys" || e2e_fail "KEYS at the start: $(cat "$talk/old.keys")"
[ -z "$(find "$talk" -name '.*part*')" ] || e2e_fail "left: $(find "$talk" -name '.*part*')"
e2e_key x
e2e_wait_until 10 "the key in the recording" grep -q " Other$" "$talk/old.keys"
sleep 1.3
kill -HUP "$E2E_PID"
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIGHUP: exit status $E2E_STATUS"
[ "$(tail -n 1 "$talk/old.keys" | cut -d' ' -f2)" = Escape ] ||
    e2e_fail "the recording does not end with Escape: $(cat "$talk/old.keys")"
! grep -q "an earlier talk" "$talk/old.keys" || e2e_fail "the earlier recording is still there"

"$render" --speed 50 --scale 1 --keys "$talk/old.keys" "$talk/talk.txt" "$E2E_WORK/talk.mp4" \
    2>"$E2E_WORK/render.txt" || e2e_fail "render: $(cat "$E2E_WORK/render.txt")"
length="$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$E2E_WORK/talk.mp4")"
ended="$(tail -n 1 "$talk/old.keys" | cut -d' ' -f1)"
e2e_log "the talk ended at $ended s, its replay lasts $length s"
awk -v lasts="$length" -v ended="$ended" \
    'BEGIN { d = lasts - ended; if (d < 0) d = -d; exit !(d <= 1 / 30 + 0.005) }' ||
    e2e_fail "the replay lasts $length s, the talk ended at $ended s"

# A disk that fills during the talk (a file size limit fails the writes as a full disk does,
# SIGXFSZ ignored): the talk goes on, the recording ends with its last whole line, the end says
# why with status 1, and the replay takes the recording without a word. (The system's reason is
# read in English.)
e2e_start "$talk" env LANGUAGE=en bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" "$@"' "$E2E_PROGRAM" \
    --speed 2560 --record full.keys talk.txt
e2e_find_window
e2e_wait_until 20 "the line typed" typing
# shellcheck disable=SC2046  # one key a word
e2e_key $(for _ in $(seq 40); do printf 'Right Left '; done)
filled() { [ "$(stat -c %s "$talk/full.keys")" -gt 1000 ]; }
e2e_wait_until 10 "the full disk" filled
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "full disk: exit status $E2E_STATUS"
[ "$(cat "$E2E_WORK/stderr.txt")" = "sunvarolmi: cannot write full.keys: File too large" ] ||
    e2e_fail "full disk: stderr $(cat "$E2E_WORK/stderr.txt")"
[ "$(tail -c 1 "$talk/full.keys" | od -An -c | tr -d ' ')" = '\n' ] ||
    e2e_fail "the recording ends in a cut line: $(tail -n 2 "$talk/full.keys")"
"$render" --speed 2560 --scale 1 --keys "$talk/full.keys" "$talk/talk.txt" "$E2E_WORK/full.gif" \
    2>"$E2E_WORK/render.txt" || e2e_fail "render of the full disk's: $(cat "$E2E_WORK/render.txt")"
[ ! -s "$E2E_WORK/render.txt" ] || e2e_fail "render of the full disk's: $(cat "$E2E_WORK/render.txt")"
e2e_pass
