# A private nginx with the nchan module on a loopback port of its own, for the broadcast tests
# and bench/broadcast.sh: its prefix, configuration, logs and temporary files under
# $E2E_WORK/nchan (or NCHAN_DIR), nothing of the system's nginx touched.
#
#   source "$(dirname "$0")/nchan_lib.sh"
#   nchan_start [SITE_DIR]   # sets NCHAN_PORT, NCHAN_PUB (publisher address of channel "talk"),
#                            # NCHAN_SUB (its EventSource subscriber), NCHAN_MASTER (pid);
#                            # SITE_DIR, if given, is served at the root
#   nchan_worker             # prints the worker's pid
# It runs as an e2e_helper (lib.sh) when that is loaded, so the test's end stops it.

NCHAN_DIR="${NCHAN_DIR:-}"
NCHAN_PORT=""
NCHAN_PUB=""
NCHAN_SUB=""
NCHAN_MASTER=""

nchan_module() {
    local module
    for module in /usr/lib/nginx/modules/ngx_nchan_module.so /usr/share/nginx/modules/ngx_nchan_module.so; do
        [ -f "$module" ] && { echo "$module"; return 0; }
    done
    return 1
}

nchan_free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

nchan_start() {
    local site="${1:-}" module tries
    command -v nginx >/dev/null || { echo "nginx missing (scripts/install-deps installs it)" >&2; return 1; }
    module="$(nchan_module)" || { echo "the nchan module is missing (libnginx-mod-nchan)" >&2; return 1; }
    NCHAN_DIR="${NCHAN_DIR:-$E2E_WORK/nchan}"
    mkdir -p "$NCHAN_DIR/logs" "$NCHAN_DIR/temp"
    NCHAN_PORT="$(nchan_free_port)"
    local root_lines=""
    [ -n "$site" ] && root_lines="location / { root $site; }"
    # The configuration docs/broadcast.md shows, on a port of the test's own; as root the
    # workers stay root, so they can read the test's private folders.
    cat >"$NCHAN_DIR/nginx.conf" <<CONF
load_module $module;
$( [ "$(id -u)" -eq 0 ] && echo "user root;" )
worker_processes 1;
pid $NCHAN_DIR/nginx.pid;
error_log $NCHAN_DIR/logs/error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path $NCHAN_DIR/temp/body;
    proxy_temp_path $NCHAN_DIR/temp/proxy;
    types { text/html html; application/javascript js; application/wasm wasm;
            application/json json; text/plain txt; application/manifest+json webmanifest; }
    server {
        listen 127.0.0.1:$NCHAN_PORT;
        $root_lines
        location ~ ^/broadcast/publish/(\w+)$ {
            allow 127.0.0.1; deny all;
            nchan_publisher;
            nchan_channel_id \$1;
            nchan_message_buffer_length 100000;
            nchan_message_timeout 1d;
            client_max_body_size 32m;
            client_body_buffer_size 32m;
        }
        location ~ ^/broadcast/follow/(\w+)$ {
            nchan_subscriber eventsource;
            nchan_channel_id \$1;
            nchan_subscriber_first_message oldest;
        }
    }
}
CONF
    if declare -F e2e_helper >/dev/null; then
        e2e_helper nginx nginx -p "$NCHAN_DIR" -c "$NCHAN_DIR/nginx.conf" -e "$NCHAN_DIR/logs/error.log" -g 'daemon off;'
        NCHAN_MASTER="$E2E_HELPER_PID"
    else
        nginx -p "$NCHAN_DIR" -c "$NCHAN_DIR/nginx.conf" -e "$NCHAN_DIR/logs/error.log" -g 'daemon off;' \
            </dev/null >"$NCHAN_DIR/logs/nginx.txt" 2>&1 &
        NCHAN_MASTER=$!
    fi
    NCHAN_PUB="http://127.0.0.1:$NCHAN_PORT/broadcast/publish/talk"
    NCHAN_SUB="http://127.0.0.1:$NCHAN_PORT/broadcast/follow/talk"
    for tries in $(seq 100); do
        curl -s -o /dev/null "http://127.0.0.1:$NCHAN_PORT/broadcast/publish/none" && return 0
        kill -0 "$NCHAN_MASTER" 2>/dev/null || break
        sleep 0.1
    done
    echo "nginx did not start: $(cat "$NCHAN_DIR/logs/error.log" 2>/dev/null)" >&2
    return 1
}

nchan_worker() {
    pgrep -P "$NCHAN_MASTER" | head -n 1
}
