# A live talk followed in browsers: the presenter in Xvfb broadcasts to a real nginx with nchan,
# which also serves the page; headless Chromium pages follow it with index.html#live=. At each
# prompt every page's canvas is the presenter's window, pixel for pixel: one page there from the
# start, one that joins late and catches up, and, after the engine's worker is killed mid-talk
# and started again by its master, both of them; tapped, both play the clicks; when the talk
# ends both say so. Needs the page
# (scripts/build-web) and the page test's node modules (tests/web: npm ci); without them it is
# skipped.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/nchan_lib.sh"
e2e_init "$@"
top="$(cd "$(dirname "$0")/../.." && pwd)"
site="$top/build-web/site"
[ -f "$site/sunvarolmi.wasm" ] || { e2e_log "skipped: no page in $site (scripts/build-web)"; exit 77; }
[ -d "$top/tests/web/node_modules/puppeteer-core" ] ||
    { e2e_log "skipped: no node modules in tests/web (npm ci)"; exit 77; }
e2e_start_display
nchan_start "$site" || e2e_fail "no nginx with nchan"

prompt_start="Paina ENTER:i"$'\x84'
end_message_start="Teksti loppui,"
{
    for n in 1 2 3 4; do printf 'Rivi %s: seuraajat n%skev%st saman kuvan\r\n' "$n" $'\xe4' $'\xe4'; done
    for n in $(seq 5 22); do printf '\r\n'; done
    printf 'Toinen sivu, ty%sn j%slkeen\r\n' $'\xf6' $'\xe4'
} >"$E2E_WORK/talk.txt"
prompt_shown() { [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
end_shown() { [ "$(e2e_read text 5 1 ${#end_message_start})" = "$end_message_start" ]; }
typing_row() { [ -n "$(e2e_read text "$1")" ]; }

coproc FOLLOWERS {
    cd "$top/tests/web" && exec node live_follower.mjs \
        "http://127.0.0.1:$NCHAN_PORT/index.html#live=$NCHAN_SUB" 2>"$E2E_WORK/followers.txt"
}
E2E_HELPERS+=("followers $FOLLOWERS_PID")
follow() {  # follow COMMAND...: one command to the followers; its answer in $answer
    echo "$*" >&"${FOLLOWERS[1]}"
    read -r -t 120 answer <&"${FOLLOWERS[0]}" || e2e_fail "the followers did not answer '$*': $(cat "$E2E_WORK/followers.txt")"
}
# The presenter's picture now, as the pages' canvas holds it.
presenter_picture() {
    "$E2E_TOOLS/read_screen_tool" picture "$E2E_SHOT" "$E2E_WORK/$1.png" || e2e_fail "cannot read the window"
    convert "$E2E_WORK/$1.png" -depth 8 "rgba:$E2E_WORK/$1.rgba"
}
pictures_equal() {  # pictures_equal NAME WHAT
    presenter_picture "$1"
    follow match "$E2E_WORK/$1.rgba" 15000
    e2e_log "$2: $answer"
    if [ "${answer#match ok}" = "$answer" ]; then
        local differs="$answer"
        follow stats
        answer="$differs; $answer"
        for page in "$E2E_WORK/$1".rgba.page-*.rgba; do
            [ -f "$page" ] && convert -size 640x480 -depth 8 "rgba:$page" "$E2E_KEEP/broadcast-$1-${page##*.page-}.png"
        done
        e2e_fail "$2: a page differs from the presenter ($answer; its canvas in $E2E_KEEP)"
    fi
}

follow open
e2e_start "$E2E_WORK" "$E2E_PROGRAM" --broadcast "$NCHAN_PUB" --speed 600 --title "Kaikille" talk.txt
e2e_find_window
e2e_wait_until 20 "line 1 typing" typing_row 4
e2e_key Right space
e2e_wait_until 20 "line 3 typing" typing_row 6
e2e_key Left
e2e_wait_until 40 "page 1's prompt" prompt_shown
pictures_equal prompt-1 "page 1's prompt, the first follower"
follow open
pictures_equal prompt-1 "page 1's prompt, the late joiner too"

follow tap
e2e_key Return
e2e_wait_until 20 "page 2 typing" typing_row 4
kill -KILL "$(nchan_worker)"
e2e_key Right
e2e_wait_until 40 "the end of the text" end_shown
pictures_equal end "the end of the text, after the worker was killed"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
follow sound
e2e_log "the loudest click each page played: ${answer#sound }"
awk -v peaks="${answer#sound }" 'BEGIN { n = split(peaks, p, " "); for (i = 1; i <= n; ++i) if (p[i] < 0.1) exit 1; exit n != 2 }' ||
    e2e_fail "a page, tapped, played no clicks: $answer"
follow ended 15000
[ "$answer" = "ended ok" ] || e2e_fail "a page does not say the talk has ended"
echo quit >&"${FOLLOWERS[1]}"
e2e_pass
