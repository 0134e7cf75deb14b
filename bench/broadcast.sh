#!/usr/bin/env bash
# A broadcast talk on loopback, measured: the real presenter in Xvfb broadcasts to a private
# nginx with nchan (tests/e2e/nchan_lib.sh) a talk driven by a key script, a right arrow each
# 0.8 s, while the audience follows: 1, 100 and 1000 plain EventSource clients (a small Node
# reader) beside 3 headless Chromium pages. For each key: from the moment the presenter took
# it (its --record line on the standard output, stamped as it comes) to the moment each page
# painted the changed speed gauge, and to each plain client's receipt of its message; p50 and
# p99. Then the bytes a viewer receives, from the measured talk to 10 minutes of typing (the
# same talk as HLS video: bench/live_video.sh). Bounded: three talks of about 12 s each, on
# loopback only.
#   bench/broadcast.sh [BUILD_DIR]    (the page: build-web/site; node modules: tests/web)
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath "${1:-$top/build}")"
source "$top/tests/e2e/lib.sh"
source "$top/tests/e2e/nchan_lib.sh"
e2e_init "$build/desktop/sunvarolmi" "$build/e2e-tools"
site="$top/build-web/site"
[ -f "$site/sunvarolmi.wasm" ] || e2e_fail "no page in $site: scripts/build-web"
[ -d "$top/tests/web/node_modules/puppeteer-core" ] || e2e_fail "no node modules: (cd tests/web && npm ci)"
ulimit -n 8192
e2e_start_display
nchan_start "$site" || e2e_fail "no nginx with nchan"
sed -i 's/worker_processes 1;/worker_processes 1;\nworker_rlimit_nofile 8192;/' "$NCHAN_DIR/nginx.conf"
kill -HUP "$NCHAN_MASTER"
sleep 1

line='Broadcast as keys: every viewer types the same picture, a few bytes a key. '
{ for n in $(seq 1 8); do printf '%s%s\r\n' "$line" "$n"; done; } >"$E2E_WORK/talk.txt"
{ for n in $(seq 1 12); do printf '%s Right\n' "$(echo "0.2 + 0.8 * $n" | bc)"; done
  printf '11.5 Escape\n'; } >"$E2E_WORK/drive.keys"
stamper='import sys, time
with open(sys.argv[1], "w") as out:
    for line in sys.stdin:
        print(f"{time.time() * 1000:.3f} {line.rstrip()}", file=out, flush=True)
        sys.stdout.write(line)
        sys.stdout.flush()'

for audience in 1 100 1000; do
    channel="talk$audience"
    follow_url="http://127.0.0.1:$NCHAN_PORT/broadcast/follow/$channel"
    (cd "$top/bench" && node broadcast_clients.mjs "$follow_url" \
        "http://127.0.0.1:$NCHAN_PORT/index.html#live=$follow_url" "$audience" 3 40 \
        >"$E2E_WORK/audience-$audience.json" 2>"$E2E_WORK/audience-$audience.txt") &
    audience_pid=$!
    sleep 4  # the pages loaded and subscribed
    "$E2E_PROGRAM" --broadcast "http://127.0.0.1:$NCHAN_PORT/broadcast/publish/$channel" \
        --record - --keys "$E2E_WORK/drive.keys" "$E2E_WORK/talk.txt" 2>"$E2E_WORK/presenter.txt" |
        python3 -c "$stamper" "$E2E_WORK/taken-$audience.txt" >/dev/null
    wait "$audience_pid" || e2e_fail "the audience of $audience: $(cat "$E2E_WORK/audience-$audience.txt")"
    python3 - "$E2E_WORK/taken-$audience.txt" "$E2E_WORK/audience-$audience.json" "$audience" <<'REPORT'
import json, statistics, sys
taken = [float(l.split()[0]) for l in open(sys.argv[1]) if l.split()[1:2] and l.split()[2:3] == ["Right"]]
result = json.load(open(sys.argv[2]))
def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(round(p / 100 * (len(values) - 1))))]
pages = []
for page in result["pages"]:
    for moment in taken:
        later = [paint for paint in page["paints"] if paint > moment]
        if later: pages.append(later[0] - moment)
clients = []
# the key lines in the recording: the rights are keys 0..11, Escape 12
for client in result["clients"]:
    for index, moment in enumerate(taken):
        at = client["keys"].get(str(index))
        if at is not None: clients.append(at - moment)
print(f"{sys.argv[3]:>5} plain clients + 3 pages: key to page picture p50 {pct(pages, 50):6.0f} ms"
      f" p99 {pct(pages, 99):6.0f} ms ({len(pages)} of {3 * len(taken)});"
      f" key to client message p50 {pct(clients, 50):5.1f} ms p99 {pct(clients, 99):5.1f} ms"
      f" ({len(clients)} of {len(taken) * len(result['clients'])})")
REPORT
done

# A viewer's bytes: what one plain client received for the talk of 1, to 10 minutes of typing.
python3 - "$E2E_WORK/audience-1.json" "$E2E_WORK/taken-1.txt" "$E2E_WORK/talk.txt" <<'BYTES'
import base64, json, os, sys
result = json.load(open(sys.argv[1]))
lines = open(sys.argv[2]).read().split("\n")
length = float([l for l in lines if l.endswith("Escape")][0].split()[1])
text = os.path.getsize(sys.argv[3])
received = result["clients"][0]["received"]
first = len(base64.b64encode(open(sys.argv[3], "rb").read())) + 200
per_second = (received - first) / length
ten = first + per_second * 600
print(f"a viewer's bytes: {received} for the {length:.1f} s talk ({text} bytes of text),"
      f" {per_second:.0f} bytes a second typing: {ten / 1024:.0f} KiB for 10 minutes of typing")
BYTES
e2e_pass
