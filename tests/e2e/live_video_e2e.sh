# A talk made a live video as it is given: real key presses in Xvfb, the presenter's
# `--record -` piped into two live renderers, one publishing to a real nginx RTMP server on a
# loopback port of its own (which records what it receives), one writing an HLS playlist. A
# viewer reads the stream while the talk goes on, the playlist has segments before the talk
# ends, and once it has, the frames at each prompt of both, read back by ffmpeg, are the pages of
# the offline replay of the same keys.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
render="$E2E_TOOLS/../render/sunvarolmi-render"
[ -x "$render" ] || e2e_fail "no renderer at $render"
rtmp_module=/usr/lib/nginx/modules/ngx_rtmp_module.so
[ -f "$rtmp_module" ] || e2e_fail "no $rtmp_module (scripts/install-deps installs libnginx-mod-rtmp)"
e2e_start_display

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
server="$E2E_WORK/nginx"
mkdir -p "$server/logs" "$server/received" "$E2E_WORK/hls"
cat >"$server/nginx.conf" <<EOF
load_module $rtmp_module;
daemon off;
master_process off;
pid $server/nginx.pid;
error_log $server/logs/error.log info;
events { worker_connections 64; }
rtmp {
    access_log off;  # its default is the system's log folder
    server {
        listen 127.0.0.1:$port;
        application live {
            live on;
            record all;
            record_path $server/received;
        }
    }
}
EOF
nginx_program="$(command -v nginx || echo /usr/sbin/nginx)"
e2e_helper nginx "$nginx_program" -p "$server" -c "$server/nginx.conf" -e "$server/logs/error.log"
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done
stream="rtmp://127.0.0.1:$port/live/talk"

prompt_start="Paina ENTER:i"$'\x84'
{
    for page in 1 2; do
        printf 'Sivu %s: suorana videona\r\n' "$page"
        for n in $(seq 2 22); do printf '\r\n'; done
    done
} >"$E2E_WORK/talk.txt"
page_shown() {
    [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ] &&
        e2e_row_is 4 "Sivu $1: suorana videona"
}

cd "$E2E_WORK" || e2e_fail "no $E2E_WORK"
mkfifo keys.fifo to-rtmp.fifo to-hls.fifo
"$render" --speed 2000 --keys - --live talk.txt "$stream" <to-rtmp.fifo 2>rtmp-render.txt &
rtmp_render=$!
"$render" --speed 2000 --keys - --live talk.txt hls/talk.m3u8 <to-hls.fifo 2>hls-render.txt &
hls_render=$!
tee keys.txt to-rtmp.fifo <keys.fifo >to-hls.fifo &
(exec "$E2E_PROGRAM" --record - --speed 2000 talk.txt </dev/null >keys.fifo 2>stderr.txt) &
E2E_PID=$!
e2e_find_window
e2e_wait_until 20 "page 1's prompt" page_shown 1
e2e_key Return
e2e_wait_until 20 "page 2's prompt" page_shown 2

# While the talk goes on: a viewer reads the stream, and the playlist lists a segment.
viewed="$(timeout 20 ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 \
    "$stream" 2>&1)" || true
[ "$(printf '%s\n' "$viewed" | sort | tr '\n' ' ')" = "aac h264,1280,960 " ] ||
    e2e_fail "a viewer of $stream during the talk read: $viewed"
for _ in $(seq 100); do grep -q '^talk-00000\.ts$' hls/talk.m3u8 2>/dev/null && break; sleep 0.2; done
grep -q '^talk-00000\.ts$' hls/talk.m3u8 2>/dev/null ||
    e2e_fail "no segment in the playlist during the talk: $(cat hls/talk.m3u8 2>&1)"
grep -q ENDLIST hls/talk.m3u8 && e2e_fail "the playlist ended before the talk did"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "the presenter's exit status $E2E_STATUS"
for renderer in "rtmp $rtmp_render" "hls $hls_render"; do
    status=0
    timeout 20 tail --pid="${renderer#* }" -f /dev/null
    wait "${renderer#* }" || status=$?
    [ "$status" -eq 0 ] || e2e_fail "the ${renderer% *} render: status $status: $(cat "${renderer% *}-render.txt")"
done

[ "$(tail -n 1 hls/talk.m3u8)" = "#EXT-X-ENDLIST" ] || e2e_fail "the playlist has no end: $(cat hls/talk.m3u8)"
for segment in $(grep -v '^#' hls/talk.m3u8); do
    [ -s "hls/$segment" ] || e2e_fail "the playlist lists $segment, which is not there"
done
ls hls | grep -q tmp && e2e_fail "temporary files left: $(ls hls)"
received="$server/received/talk.flv"
for _ in $(seq 50); do [ -s "$received" ] && break; sleep 0.1; done
[ -s "$received" ] || e2e_fail "the server recorded nothing: $(ls "$server/received")"

"$render" --speed 2000 --keys keys.txt talk.txt pages/ 2>render.txt || e2e_fail "render: $(cat render.txt)"
# Each prompt's frame a little before the key that left it.
page=0
for at in $(grep -v '^#' keys.txt | cut -d' ' -f1); do
    page=$((page + 1))
    moment="$(awk -v at="$at" 'BEGIN { printf "%.3f", at - 0.1 }')"
    for source in "$received" hls/talk.m3u8; do
        ffmpeg -v error -y -i "$source" -vf "select=gte(t\\,$moment)" -frames:v 1 frame.png ||
            e2e_fail "no frame at $moment s in $source"
        # The colours as the video's 4:2:0 H.264 holds them: each within a small distance of
        # the page's own, far from any other of the 16.
        differing="$(compare -metric AE -fuzz 12% frame.png "pages/page-00$page.png" null: 2>&1)" || true
        if [ "$differing" != 0 ]; then
            E2E_LAST_SHOT="$E2E_WORK/frame.png"
            e2e_fail "$source at $moment s: $differing pixels differ from the replay's page $page"
        fi
    done
done
[ "$page" -eq 2 ] || e2e_fail "keys: $(cat keys.txt)"
e2e_pass
