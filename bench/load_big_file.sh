#!/usr/bin/env bash
# A 1 GiB teksti.txt paged through to its end by the real program in Xvfb, with its memory
# sampled at every page prompt: it must stay flat. The file is sparse (each numbered line follows
# a 1 MiB hole of NUL bytes, which the reader drops), so it costs no disk. Takes a few minutes.
# Usage: bench/load_big_file.sh [SUNVAROLMI [TOOLS_DIR [MIB]]] (defaults: build/, 1024)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
program="${1:-$top/build/desktop/sunvarolmi}"
tools="${2:-$top/build/e2e-tools}"
lines="${3:-1024}"  # one line per MiB
source "$top/tests/e2e/lib.sh"
e2e_init "$program" "$tools"
e2e_start_display
lines_per_page=22
rss_slack_kb=16384

python3 - "$E2E_WORK/teksti.txt" "$lines" <<'PYTHON'
import os, sys
path, lines = sys.argv[1], int(sys.argv[2])
with open(path, "wb") as f:
    for i in range(1, lines + 1):
        f.seek(1 << 20, os.SEEK_CUR)
        f.write(b"Rivi %d\r\n" % i)
PYTHON
e2e_log "teksti.txt: $(du -h --apparent-size "$E2E_WORK/teksti.txt" | cut -f1) apparent, $(du -h "$E2E_WORK/teksti.txt" | cut -f1) on disk"

rss() { awk '/^VmRSS:/ {print $2}' "/proc/$E2E_PID/status"; }
e2e_start "$E2E_WORK" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 30 "typing under way" e2e_cell_colour_is 4 1 4
for i in $(seq 25); do xdotool key Right; sleep 0.1; done  # the fastest speed

pages=$(((lines + lines_per_page - 1) / lines_per_page))
last_page_lines=$((lines - (pages - 1) * lines_per_page))
start=$(date +%s)
rss_first="" rss_peak=0
for page in $(seq 1 "$((pages - 1))"); do
    e2e_wait_until 120 "page $page's prompt" e2e_row_is 27 "$(printf 'Paina ENTER:i\x84 jatkaaksesi seuraavalle sivulle tai ESC:i\x84 lopettaaksesi...')"
    e2e_row_is 4 "Rivi $(((page - 1) * lines_per_page + 1))" || e2e_fail "page $page: $(e2e_read text 4)"
    now=$(rss)
    [ "$page" -eq 2 ] && rss_first=$now
    [ "$now" -gt "$rss_peak" ] && rss_peak=$now
    e2e_key Return
    e2e_wait_until 30 "page $((page + 1))" e2e_row_is 27 ""
done
message_row=$((4 + last_page_lines))
e2e_wait_until 120 "the end of the text" e2e_row_is "$message_row" \
    "$(printf 'Teksti loppui, paina ESC:i\x84 lopettaaksesi tai ENTER:i\x84 aloittaaksesi alusta...')"
e2e_row_is $((message_row - 1)) "Rivi $lines" || e2e_fail "last line: $(e2e_read text $((message_row - 1)))"
seconds=$(($(date +%s) - start))
e2e_log "$lines MiB in $pages pages, $seconds s; RSS at page 2 ${rss_first:-?} kB, peak $rss_peak kB"
if [ -n "$rss_first" ] && [ "$rss_peak" -gt $((rss_first + rss_slack_kb)) ]; then
    e2e_fail "memory grew from $rss_first to $rss_peak kB"
fi
e2e_key Escape
e2e_wait_exit 20
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
