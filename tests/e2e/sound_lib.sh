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
#   sound_run_unset_driver ...   runs a command the way users do: SDL_AUDIODRIVER unset
# SOUND_SERVER is "pulseaudio" or "pipewire" once one is started.

SOUND_SERVER=""
SOUND_SERVER_PIDS=()
SOUND_RECORD_PID=""

sound_private_home() {
    export HOME="$E2E_WORK/home" XDG_RUNTIME_DIR="$E2E_WORK/runtime"
    unset XDG_CONFIG_HOME PULSE_SERVER PIPEWIRE_REMOTE DBUS_SESSION_BUS_ADDRESS
    mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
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
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
        sound_helper dbus dbus-daemon --session --nofork --nopidfile \
            --address="$DBUS_SESSION_BUS_ADDRESS"
        sound_wait_for "the session D-Bus" test -S "$XDG_RUNTIME_DIR/bus"
    fi
    sound_helper pipewire pipewire
    sound_wait_for "PipeWire" test -S "$XDG_RUNTIME_DIR/pipewire-0"
    sound_helper wireplumber wireplumber
    sound_helper pipewire-pulse pipewire-pulse
    sound_wait_for "pipewire-pulse" pactl info
    pactl load-module module-null-sink sink_name=sink rate=48000 channels=1 >/dev/null ||
        e2e_fail "pipewire-pulse made no null sink"
    sound_wait_for "the null sink" sound_has_sink
    pactl set-default-sink sink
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
    env -u SDL_AUDIODRIVER "$@"
}

# sound_check_reason_lines LANE RUNS: with SDL_AUDIODRIVER unset, the line that tells why the
# program could not do its job comes out every time, however long the sound stack takes to
# close: without a display, and for a missing FILE ended by a key in Xvfb ($DISPLAY).
sound_check_reason_lines() {
    local lane="$1" runs="$2" run status err
    printf 'Hello\r\n' >"$E2E_WORK/reason.txt"
    for run in $(seq "$runs"); do
        status=0
        sound_run_unset_driver env -u DISPLAY "$E2E_PROGRAM" "$E2E_WORK/reason.txt" </dev/null \
            >/dev/null 2>"$E2E_WORK/reason-err.txt" || status=$?
        err=$(cat "$E2E_WORK/reason-err.txt")
        [ "$status" -eq 1 ] && [[ "$err" == "sunvarolmi: cannot open a window: "* ]] ||
            e2e_fail "$lane, no display, run $run: status $status, stderr '$err'"
    done
    for run in $(seq "$runs"); do
        (cd "$E2E_WORK" && exec env -u SDL_AUDIODRIVER "$E2E_PROGRAM" "$E2E_WORK/missing.txt" \
            </dev/null >/dev/null 2>"$E2E_WORK/stderr.txt") &
        E2E_PID=$!
        e2e_find_window
        e2e_wait_until 20 "$lane: the file-missing screen" e2e_row_is 1 \
            "Tiedostoa Teksti.txt ei l"$'\x94'"ytynyt tai se oli v"$'\x84\x84'"r"$'\x84'"nlainen."
        e2e_key a
        e2e_wait_exit 10
        err=$(cat "$E2E_WORK/stderr.txt")
        [ "$E2E_STATUS" -eq 1 ] &&
            [ "$err" = "sunvarolmi: cannot open $E2E_WORK/missing.txt: No such file or directory" ] ||
            e2e_fail "$lane, missing FILE, run $run: status $E2E_STATUS, stderr '$err'"
    done
}
