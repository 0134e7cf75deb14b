# Real sound stacks for the end-to-end scripts, sourced after lib.sh (and e2e_init): each server
# runs in a home and a runtime folder of the script's own, with one null sink that is the
# default, and whatever reaches the sink is recorded from its monitor.
#
#   sound_private_home           HOME, XDG_RUNTIME_DIR, and no server started behind our back
#   sound_start_pulseaudio       PulseAudio with a null sink "sink"
#   sound_start_pipewire         a session D-Bus, PipeWire, WirePlumber and pipewire-pulse, and
#                                the same null sink through pipewire-pulse
#   sound_stop_server            ends the server (and its helpers), as a crash would
#   sound_record FILE            records the sink's monitor, signed 16-bit mono at 48 kHz
#   sound_stop_recording         ends the recording
#   sound_stream_count           the playback streams the server has now
#   sound_run_unset_driver ...   becomes the command (exec), run the way users do:
#                                SDL_AUDIODRIVER unset, or $SOUND_DRIVER when a lane names one;
#                                in a home and a temporary folder of its own, both empty
#   sound_start_program ARGS...  the program so, in the background, its window found
#   sound_check_nothing_left     and they are still empty
# SOUND_SERVER is "pulseaudio" or "pipewire" once one is started.

SOUND_SERVER=""
SOUND_DRIVER=""
SOUND_SERVER_PIDS=()
SOUND_RECORD_PID=""

sound_private_home() {
    export HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
    unset XDG_CONFIG_HOME PULSE_SERVER PIPEWIRE_REMOTE DBUS_SESSION_BUS_ADDRESS
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$E2E_WORK/program-home" "$E2E_WORK/program-tmp"
    chmod 700 "$XDG_RUNTIME_DIR"
    # libpulse would start a PulseAudio of its own when it finds none; the script's servers are
    # the only ones.
    printf 'autospawn = no\n' >"$E2E_WORK/pulse-client.conf"
    export PULSE_CLIENTCONFIG="$E2E_WORK/pulse-client.conf"
}

# sound_helper NAME COMMAND...: a server's part, ended by sound_stop_server and with the script.
sound_helper() {
    e2e_helper "$@"
    SOUND_SERVER_PIDS+=("$E2E_HELPER_PID")
}

# sound_wait_for WHAT COMMAND...: up to 10 s for COMMAND to succeed.
sound_wait_for() {
    local what="$1" tries
    shift
    for tries in $(seq 500); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.02
    done
    e2e_fail "$what not up within 10 s"
}

sound_has_sink() { pactl list short sinks 2>/dev/null | grep -q '^[0-9]*[[:space:]]sink[[:space:]]'; }
sound_default_is_sink() { [ "$(pactl get-default-sink 2>/dev/null)" = sink ]; }

sound_start_pulseaudio() {
    SOUND_SERVER=pulseaudio
    # No rewinds on the null sink: a rewind would take back what its monitor already handed out.
    sound_helper pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        --log-target=stderr -L module-native-protocol-unix \
        -L "module-null-sink sink_name=sink rate=48000 channels=1 norewinds=1"
    sound_wait_for "PulseAudio" sound_default_is_sink
}

sound_start_pipewire() {
    SOUND_SERVER=pipewire
    if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
        # The bus prints its address once it listens. It outlives a killed server.
        e2e_helper dbus dbus-daemon --session --nofork --nopidfile \
            --address="unix:path=$XDG_RUNTIME_DIR/bus" --print-address=1
        sound_wait_for "the session D-Bus" grep -q unix: "$E2E_WORK/dbus.txt"
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
    fi
    sound_helper pipewire pipewire
    sound_wait_for "PipeWire" test -S "$XDG_RUNTIME_DIR/pipewire-0"
    # The graph keeps one quantum, the program's buffer of 2048 frames: PipeWire changes it as
    # streams come and go (the recorder's, the program's), and a change now and then cut a tap
    # short; a shorter one than the program's leaves its buffer nothing to ride out a busy
    # machine with.
    sound_wait_for "PipeWire's settings" pw-metadata -n settings 0 clock.force-quantum 2048
    sound_helper wireplumber wireplumber
    # pipewire-pulse gives up when its runtime folder appears between its look and its mkdir,
    # as it does when a client's libpulse (pactl below, a program retrying its device) makes
    # it first: the folder is there before it starts.
    mkdir -p -m 700 "$XDG_RUNTIME_DIR/pulse"
    sound_helper pipewire-pulse pipewire-pulse
    sound_wait_for "pipewire-pulse" pactl info
    pactl load-module module-null-sink sink_name=sink rate=48000 channels=1 >/dev/null ||
        e2e_fail "pipewire-pulse made no null sink"
    # WirePlumber makes the only sink the default.
    sound_wait_for "the null sink as the default" sound_default_is_sink
}

sound_stop_server() {
    local pid
    for pid in "${SOUND_SERVER_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    for pid in "${SOUND_SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    SOUND_SERVER_PIDS=()
    rm -rf "${XDG_RUNTIME_DIR:?}/pulse" "$XDG_RUNTIME_DIR"/pipewire-0*
}

# sound_record FILE
sound_record() {
    local file="$1"
    case "$SOUND_SERVER" in
        pulseaudio)
            e2e_helper recorder sh -c 'exec parec -d sink.monitor --format=s16le --rate=48000 \
                --channels=1 --latency-msec=10 >"$0"' "$file"
            ;;
        pipewire)
            e2e_helper recorder sh -c 'exec pw-record --target sink --rate 48000 --channels 1 \
                --format s16 - >"$0"' "$file"
            ;;
    esac
    SOUND_RECORD_PID=$E2E_HELPER_PID
    sleep 0.3  # the monitor's stream is connected
}

sound_stop_recording() {
    kill -INT "$SOUND_RECORD_PID" 2>/dev/null || true
    wait "$SOUND_RECORD_PID" 2>/dev/null || true
    SOUND_RECORD_PID=""
}

sound_stream_count() {
    pactl list short sink-inputs 2>/dev/null | grep -c . || true
}

sound_run_unset_driver() {
    local driver=(-u SDL_AUDIODRIVER)
    [ -z "$SOUND_DRIVER" ] || driver=(SDL_AUDIODRIVER="$SOUND_DRIVER")
    exec env "${driver[@]}" HOME="$E2E_WORK/program-home" TMPDIR="$E2E_WORK/program-tmp" "$@"
}

# sound_start_program ARGS...: the program in $E2E_WORK with ARGS, run as sound_run_unset_driver
# runs it, in the background (stdin /dev/null, output to $E2E_WORK/stdout.txt and stderr.txt);
# sets E2E_PID and waits for its window.
sound_start_program() {
    (cd "$E2E_WORK" && sound_run_unset_driver "$E2E_PROGRAM" "$@" \
        </dev/null >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    E2E_PID=$!
    e2e_find_window
}

# sound_check_nothing_left WHAT: the program left nothing in its home and temporary folders.
sound_check_nothing_left() {
    local left
    left=$(cd "$E2E_WORK" && find program-home program-tmp -mindepth 1 | tr '\n' ' ')
    [ -z "$left" ] || e2e_fail "$1: the program left $left"
}

# sound_check_reason_lines LANE RUNS: with SDL_AUDIODRIVER unset, the line that tells why the
# program could not do its job comes out every time, however long the sound stack takes to
# close: without a display, and for a missing FILE ended by a key in Xvfb ($DISPLAY).
sound_check_reason_lines() {
    local lane="$1" runs="$2" run status err
    printf 'Hello\r\n' >"$E2E_WORK/reason.txt"
    for run in $(seq "$runs"); do
        status=0
        (sound_run_unset_driver env -u DISPLAY LANGUAGE=en "$E2E_PROGRAM" "$E2E_WORK/reason.txt" </dev/null \
            >/dev/null 2>"$E2E_WORK/reason-err.txt") || status=$?
        err=$(cat "$E2E_WORK/reason-err.txt")
        [ "$status" -eq 1 ] && [[ "$err" == "sunvarolmi: cannot open a window: "* ]] ||
            e2e_fail "$lane, no display, run $run: status $status, stderr '$err'"
    done
    # The classic run without its teksti.txt: the file-missing screen, then status 1 and the
    # line (a FILE that can't be read is refused before any window).
    mkdir -p "$E2E_WORK/no-text"
    for run in $(seq "$runs"); do
        (cd "$E2E_WORK/no-text" && sound_run_unset_driver "$E2E_PROGRAM" \
            </dev/null >/dev/null 2>"$E2E_WORK/stderr.txt") &
        E2E_PID=$!
        e2e_find_window
        e2e_wait_until 20 "$lane: the file-missing screen" e2e_row_is 1 \
            "Tiedostoa Teksti.txt ei l"$'\x94'"ytynyt tai se oli v"$'\x84\x84'"r"$'\x84'"nlainen."
        e2e_key a
        e2e_wait_exit 10
        err=$(cat "$E2E_WORK/stderr.txt")
        [ "$E2E_STATUS" -eq 1 ] &&
            [[ "$err" == "sunvarolmi: cannot open teksti.txt"* ]] ||
            e2e_fail "$lane, missing teksti.txt, run $run: status $E2E_STATUS, stderr '$err'"
    done
    sound_check_nothing_left "$lane"
}

# sound_taps_heard NAME FILE TAPS LENGTH_MS: true when the recording holds that many tones, each
# of that length within 0.1 ms (a server's resampling smears an edge by a sample) and at the
# click's pitch, 1,193,180 / 760 Hz, within 0.2 %; else says what was heard instead.
sound_taps_heard() {
    local name="$1" list="$E2E_WORK/$1.tones"
    "$E2E_TOOLS/tone_tool" measure "$2" 48000 >"$list" || e2e_fail "$name: measuring failed"
    if ! grep -q "^tones=$3 " "$list"; then
        e2e_log "$name: expected $3 taps, heard: $(cat "$list")"
        return 1
    fi
    awk -v want_ms="$4" -v want_hz=1569.97 '
        /^tone / {
            split($3, l, "="); split($4, f, "=")
            if (l[2] - want_ms > 0.1 || want_ms - l[2] > 0.1) bad = bad " length " l[2]
            if (f[2] - want_hz > want_hz * 0.002 || want_hz - f[2] > want_hz * 0.002) bad = bad " pitch " f[2]
        }
        END { if (bad != "") { print bad; exit 1 } }' "$list" >"$E2E_WORK/$name.bad" && return 0
    e2e_log "$name: $(cat "$E2E_WORK/$name.bad") in: $(cat "$list")"
    return 1
}

# sound_expect_taps NAME FILE TAPS LENGTH_MS: the same, or the script fails.
sound_expect_taps() {
    sound_taps_heard "$@" || e2e_fail "$1: not the taps expected"
}

# sound_switches PID: voluntary context switches of all the process's threads so far.
sound_switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches:/ { sum += $2 } END { print sum + 0 }'
}

# sound_check_still_page WHAT: the program ($E2E_PID) at a still page keeps no thread of SDL's
# audio and wakes at most twice in two seconds.
sound_check_still_page() {
    local threads before after
    threads=$(cat /proc/"$E2E_PID"/task/*/comm 2>/dev/null | tr '\n' ' ')
    [[ "$threads" != *SDLAudio* && "$threads" != *SDLHotplug* ]] ||
        e2e_fail "$1: SDL's audio still runs at a still page: threads $threads"
    before=$(sound_switches "$E2E_PID")
    sleep 2
    after=$(sound_switches "$E2E_PID")
    [ $((after - before)) -le 2 ] ||
        e2e_fail "$1: $((after - before)) wake-ups in 2 s at a still page; threads $threads"
}

sound_no_stream() { [ "$(sound_stream_count)" -eq 0 ]; }
sound_has_stream() { [ "$(sound_stream_count)" -gt 0 ]; }

# The page prompt is shown.
sound_prompt_shown() { [ "$(e2e_read text 27 1 14)" = "Paina ENTER:i"$'\x84' ]; }

# sound_check_clicks START_SERVER: the presenter typing with its clicks on, on the
# started server: what the sink plays against the characters typed, the stream closed about a
# second after the last click, and the sound back after the server was killed and started again
# while a line was typed.
sound_check_clicks() {
    local start_server="$1" line letters=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz
    local tap_ms=20.597  # two clicks of 6 ticks each, 2048 / 1,193,180 s a tick
    # Page 1: 8 letters, 7 taps 66.7 ms apart at speed 300; page 2: a long line while the server
    # is killed and started again; page 3: 8 letters heard again.
    {
        printf 'abcdefgh\r\n'
        for _ in $(seq 21); do printf '\r\n'; done
        printf '%s\r\n' "${letters:0:60}"
        for _ in $(seq 21); do printf '\r\n'; done
        printf 'abcdefgh\r\n'
        for _ in $(seq 21); do printf '\r\n'; done
    } >"$E2E_WORK/clicks.txt"
    sound_record "$E2E_WORK/page1.raw"
    sound_start_program --clicks clicks.txt
    e2e_wait_until 20 "$SOUND_SERVER: page 1 typed" eval 'e2e_row_is 4 abcdefgh && sound_prompt_shown'
    # The stream of the clicks ends about a second after the last one.
    sound_has_stream || e2e_fail "$SOUND_SERVER: no stream right after the last click"
    sleep 1.8
    sound_no_stream || e2e_fail "$SOUND_SERVER: the stream still open 1.8 s after the last click"
    sound_check_still_page "$SOUND_SERVER"
    sound_stop_recording
    # The first tap opened the device: it sounds whole like the others.
    sound_expect_taps "$SOUND_SERVER-page1" "$E2E_WORK/page1.raw" 7 "$tap_ms"

    # Page 2: the server killed 1 s into the line, started again 1 s later.
    e2e_key Return
    e2e_wait_until 10 "$SOUND_SERVER: page 2 typing" e2e_cell_colour_is 4 1 4
    sleep 1
    sound_stop_server
    sleep 1
    "$start_server"
    e2e_wait_until 20 "$SOUND_SERVER: page 2 typed" eval 'e2e_row_is 4 "${letters:0:60}" && sound_prompt_shown'
    # A stream opened while the new server was still making its null sink may have gone
    # elsewhere: page 3 opens one of its own once page 2's is closed.
    e2e_wait_until 10 "$SOUND_SERVER: page 2's stream closed" sound_no_stream

    # Page 3: the clicks sound again on the new server.
    sound_record "$E2E_WORK/page3.raw"
    e2e_key Return
    e2e_wait_until 20 "$SOUND_SERVER: page 3 typed" eval 'e2e_row_is 4 abcdefgh && sound_prompt_shown'
    sleep 0.5
    sound_stop_recording
    sound_expect_taps "$SOUND_SERVER-page3" "$E2E_WORK/page3.raw" 7 "$tap_ms"
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$SOUND_SERVER: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "$SOUND_SERVER: stderr $(cat "$E2E_WORK/stderr.txt")"
    # Heard with no cookie of libpulse's in the program's home: none was left there either.
    sound_check_nothing_left "$SOUND_SERVER"
}

# sound_check_full_ring LINES: the pace of typing held by a full tone ring, from what the sink
# hears. At the top speed a letter's delay unit is 1953 steps of 4 µs, 7.8 ms, and its two
# clicks, 12 ticks, last 20.6 ms: the ring's 38 records are full after some 31 letters, and
# from then on every click waits for room, so the player's tick, counted in the device's
# samples, sets the pace. LINES lines of 79 letters (78 taps a line) then sound as one unbroken
# tone exactly as long as all their taps: a tap lost, doubled, or ticked away in silence (a
# fallback that ticks while the device still runs) changes its length, and typing that fell
# behind the player breaks it once the ring's 0.39 s have run out, so 3 lines show a pace 10 %
# slow. A server that ran short of samples for a moment (a busy machine) breaks a tone too,
# which no fault of the program's repeats: a tone not as expected gets one more run.
sound_check_full_ring() {
    local lines="$1" line=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyza
    local taps=$(($1 * 78)) tone_ms run
    tone_ms=$(awk -v taps="$taps" 'BEGIN { printf "%.3f", taps * 12 * 2048 * 1000 / 1193180 }')
    {
        for _ in $(seq "$lines"); do printf '%s\r\n' "$line"; done
        for _ in $(seq $((22 - lines))); do printf '\r\n'; done
    } >"$E2E_WORK/full-ring.txt"
    for run in 1 2; do
        sound_record "$E2E_WORK/full-ring.raw"
        sound_start_program --clicks --speed 2560 full-ring.txt
        e2e_wait_until 30 "$SOUND_SERVER: the full ring's page typed" \
            eval 'e2e_row_is $((lines + 3)) "$line" && sound_prompt_shown'
        # The ring's last taps, and the stream closed after them.
        e2e_wait_until 10 "$SOUND_SERVER: the stream closed after the full ring" sound_no_stream
        sound_stop_recording
        e2e_key Escape
        e2e_wait_exit 10
        [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$SOUND_SERVER: full ring: exit status $E2E_STATUS"
        sound_taps_heard "$SOUND_SERVER-full-ring" "$E2E_WORK/full-ring.raw" 1 "$tone_ms" && return 0
    done
    e2e_fail "$SOUND_SERVER: typing with a full ring: not one unbroken tone of $taps taps, twice"
}

# sound_server_signal SIGNAL: to every part of the server (a stall is SIGSTOP, its end SIGCONT).
sound_server_signal() {
    local pid
    for pid in "${SOUND_SERVER_PIDS[@]}"; do kill -"$1" "$pid" 2>/dev/null || true; done
}

# sound_check_server_alive WHAT: the server answers; one that died is the server's fault, said as
# such, not the program's.
sound_check_server_alive() {
    local pid
    for pid in "${SOUND_SERVER_PIDS[@]}"; do
        kill -0 "$pid" 2>/dev/null || e2e_fail "$1: the sound server itself died (pid $pid)"
    done
    timeout 10 pactl info >/dev/null 2>&1 || e2e_fail "$1: the sound server no longer answers"
}

# sound_letters_typed ROWS...: the letters on those rows of the last screenshot.
sound_letters_typed() {
    local row count=0 text
    for row in "$@"; do
        text=$(e2e_read text "$row")
        count=$((count + ${#text}))
    done
    echo "$count"
}

# sound_check_stall: the presenter typing with its clicks on while the server is stopped
# (SIGSTOP), as a hung server is: the typing goes on through a 3 s stall at about its pace, the
# clicks sound again after it, and during a 10 s stall Escape ends the program at once.
sound_check_stall() {
    local line=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw before after
    # Page 1: 3 lines at speed 300 (15 letters a second), the server stopped for 3 s in the
    # middle; page 2: the same while the server is stopped for 10 s, ended by Escape.
    {
        for _ in 1 2 3; do printf '%s\r\n' "$line"; done
        for _ in $(seq 19); do printf '\r\n'; done
        for _ in 1 2 3; do printf '%s\r\n' "$line"; done
        for _ in $(seq 19); do printf '\r\n'; done
    } >"$E2E_WORK/stall.txt"
    sound_start_program --clicks stall.txt
    e2e_wait_until 20 "$SOUND_SERVER, stall: typing begun" eval '[ "$(sound_letters_typed 4)" -ge 10 ]'
    sound_server_signal STOP
    e2e_shot
    before=$(sound_letters_typed 4 5 6)
    sleep 3
    e2e_shot
    after=$(sound_letters_typed 4 5 6)
    sound_server_signal CONT
    # 45 letters in 3 s at the pace; a presenter held by the server types none after a moment.
    [ $((after - before)) -ge 30 ] ||
        e2e_fail "$SOUND_SERVER: $((after - before)) letters typed in a 3 s stall of the server"
    e2e_wait_until 30 "$SOUND_SERVER, stall: page 1 typed" \
        eval 'e2e_row_is 6 "$line" && sound_prompt_shown'
    sound_check_server_alive "$SOUND_SERVER after a 3 s stall"

    # The clicks sound again: page 2's first letters are heard.
    sound_record "$E2E_WORK/stall.raw"
    e2e_key Return
    e2e_wait_until 20 "$SOUND_SERVER, stall: page 2 typing" eval '[ "$(sound_letters_typed 4)" -ge 15 ]'
    sound_stop_recording
    "$E2E_TOOLS/tone_tool" measure "$E2E_WORK/stall.raw" 48000 >"$E2E_WORK/stall.tones" ||
        e2e_fail "$SOUND_SERVER: measuring failed"
    grep -q '^tone ' "$E2E_WORK/stall.tones" ||
        e2e_fail "$SOUND_SERVER: no click heard after a 3 s stall of the server"

    # A 10 s stall: typing goes on, and Escape ends the program while the server is stopped.
    sound_server_signal STOP
    e2e_shot
    before=$(sound_letters_typed 4 5 6)
    sleep 2
    e2e_shot
    after=$(sound_letters_typed 4 5 6)
    [ $((after - before)) -ge 20 ] || {
        sound_server_signal CONT
        e2e_fail "$SOUND_SERVER: $((after - before)) letters typed in 2 s of a stall of the server"
    }
    e2e_key Escape
    local status=0
    e2e_wait_exit 2 || status=1
    sleep 6
    sound_server_signal CONT
    [ "$status" -eq 0 ] && [ "$E2E_STATUS" -eq 0 ] ||
        e2e_fail "$SOUND_SERVER: Escape during a stall of the server: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "$SOUND_SERVER, stall: stderr $(cat "$E2E_WORK/stderr.txt")"
    sound_check_server_alive "$SOUND_SERVER after a 10 s stall"
}

# sound_check_late_server START_SERVER: the program started with no server (and no runtime
# folder of one), clicking; the server started a while later is found and heard within 2 s.
sound_check_late_server() {
    local start_server="$1" line=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw first
    [ ${#SOUND_SERVER_PIDS[@]} -eq 0 ] || sound_stop_server
    {
        for _ in 1 2 3; do printf '%s\r\n' "$line"; done
        for _ in $(seq 19); do printf '\r\n'; done
    } >"$E2E_WORK/late.txt"
    sound_start_program --clicks late.txt
    e2e_wait_until 20 "late server: typing begun" eval '[ "$(sound_letters_typed 4)" -ge 10 ]'
    sleep 1
    "$start_server"
    sound_record "$E2E_WORK/late.raw"
    sleep 3
    sound_stop_recording
    "$E2E_TOOLS/tone_tool" measure "$E2E_WORK/late.raw" 48000 >"$E2E_WORK/late.tones" ||
        e2e_fail "$SOUND_SERVER: measuring failed"
    first=$(awk '/^tone / { split($2, s, "="); print int(s[2]); exit }' "$E2E_WORK/late.tones")
    [ -n "$first" ] || e2e_fail "$SOUND_SERVER started after the program: no click heard in 3 s"
    # The recording began 0.3 s after the server was up.
    [ "$first" -lt 2000 ] ||
        e2e_fail "$SOUND_SERVER started after the program: the first click heard only at $first ms"
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$SOUND_SERVER, late server: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] ||
        e2e_fail "$SOUND_SERVER, late server: stderr $(cat "$E2E_WORK/stderr.txt")"
    sound_check_nothing_left "$SOUND_SERVER, late server"
}

# sound_check_page_wait START_SERVER: a kiosk run (--page-wait, the presentation clock's path)
# sounds its clicks through the same recovering device: heard, the stream closed at the still
# page with nothing of SDL's audio left, and heard again after the server was killed and
# started again during that page.
sound_check_page_wait() {
    local start_server="$1" tap_ms=20.597
    {
        printf 'abcdefgh\r\n'
        for _ in $(seq 21); do printf '\r\n'; done
        printf 'abcdefgh\r\n'
        for _ in $(seq 21); do printf '\r\n'; done
    } >"$E2E_WORK/kiosk.txt"
    sound_record "$E2E_WORK/kiosk1.raw"
    sound_start_program --clicks --page-wait 8 kiosk.txt
    e2e_wait_until 20 "$SOUND_SERVER, page wait: page 1 typed" \
        eval 'e2e_row_is 4 abcdefgh && sound_prompt_shown'
    e2e_wait_until 5 "$SOUND_SERVER, page wait: the stream closed at the still page" sound_no_stream
    sound_check_still_page "$SOUND_SERVER, page wait"
    sound_stop_recording
    sound_expect_taps "$SOUND_SERVER-kiosk1" "$E2E_WORK/kiosk1.raw" 7 "$tap_ms"
    sound_stop_server
    "$start_server"
    sound_record "$E2E_WORK/kiosk2.raw"
    e2e_wait_until 20 "$SOUND_SERVER, page wait: page 2 begun" eval '! sound_prompt_shown'
    e2e_wait_until 20 "$SOUND_SERVER, page wait: page 2 typed" \
        eval 'e2e_row_is 4 abcdefgh && sound_prompt_shown'
    sleep 0.5
    sound_stop_recording
    sound_expect_taps "$SOUND_SERVER-kiosk2" "$E2E_WORK/kiosk2.raw" 7 "$tap_ms"
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$SOUND_SERVER, page wait: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] ||
        e2e_fail "$SOUND_SERVER, page wait: stderr $(cat "$E2E_WORK/stderr.txt")"
}

# sound_check_idle_sink: PulseAudio as it runs on a machine without a sound card, with nothing
# but module-always-sink's null sink, suspended while idle, and nothing recording from it (a
# recorder would keep it awake): two lines typed at 300 with clicks on, once the sink has gone to
# sleep, keep one stream from the first click to the last; a sink slow to wake up taken for a
# lost device would close it and open another, and the clicks would come and go.
sound_check_idle_sink() {
    local line=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw streams
    [ ${#SOUND_SERVER_PIDS[@]} -eq 0 ] || sound_stop_server
    SOUND_SERVER=pulseaudio
    sound_helper pulseaudio pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes \
        --log-target=stderr -L module-native-protocol-unix -L module-always-sink \
        -L "module-suspend-on-idle timeout=1"
    sound_wait_for "PulseAudio with its always-sink" \
        eval '[ "$(pactl get-default-sink 2>/dev/null)" = auto_null ]'
    # Page 1: one letter, whose stream (or the one opened at start-up) closes before page 2.
    {
        printf 'a\r\n'
        for _ in $(seq 21); do printf '\r\n'; done
        for _ in 1 2; do printf '%s\r\n' "$line"; done
        for _ in $(seq 20); do printf '\r\n'; done
    } >"$E2E_WORK/idle-sink.txt"
    (cd "$E2E_WORK" && sound_run_unset_driver "$E2E_PROGRAM" --clicks idle-sink.txt \
        </dev/null >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    E2E_PID=$!
    e2e_find_window
    e2e_wait_until 20 "idle sink: page 1 typed" eval 'e2e_row_is 4 a && sound_prompt_shown'
    e2e_wait_until 10 "idle sink: page 1's stream closed" sound_no_stream
    sleep 1.5  # the sink is suspended
    e2e_helper subscribe stdbuf -oL env LC_ALL=C pactl subscribe
    sleep 0.3
    e2e_key Return
    e2e_wait_until 30 "idle sink: page 2 typed" eval 'e2e_row_is 5 "$line" && sound_prompt_shown'
    e2e_wait_until 10 "idle sink: the stream closed after the last click" sound_no_stream
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "idle sink: exit status $E2E_STATUS"
    [ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "idle sink: stderr $(cat "$E2E_WORK/stderr.txt")"
    streams=$(grep -c "'new' on sink-input" "$E2E_WORK/subscribe.txt" || true)
    [ "$streams" -eq 1 ] || e2e_fail "idle sink: $streams streams for two lines' clicks"
    sound_check_server_alive "PulseAudio with its always-sink"
}
