# A live talk broadcast to a real nginx with nchan (--broadcast, beside --record): real key
# presses in Xvfb; the engine's worker hangs mid-talk and is then killed and started again by its
# master, and the talk goes on meanwhile at its pace, says once that the broadcast is behind and
# once that it has caught up; an edit of the text saved meanwhile is not typed at the start
# again; a follower who joins after the end gets, from the engine's buffer
# alone, the text, the options and every key the recording holds, in order, and the end.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/nchan_lib.sh"
e2e_init "$@"
e2e_start_display
nchan_start || e2e_fail "no nginx with nchan"

prompt_start="Paina ENTER:i"$'\x84'
end_message_start="Teksti loppui,"
{
    for n in 1 2 3 4 5 6; do printf 'Rivi %s: jokainen painallus kulkee seuraajille\r\n' "$n"; done
    for n in $(seq 7 22); do printf '\r\n'; done
    printf 'Toinen sivu\r\n'
} >"$E2E_WORK/talk.txt"
cp "$E2E_WORK/talk.txt" "$E2E_WORK/broadcast.txt"
prompt_shown() { [ "$(e2e_read text 27 1 ${#prompt_start})" = "$prompt_start" ]; }
end_shown() { [ "$(e2e_read text 5 1 ${#end_message_start})" = "$end_message_start" ]; }
typing_row() { [ -n "$(e2e_read text "$1")" ]; }
# The lines on the standard error are the run's Finnish ones.
said() { grep -q "$1" "$E2E_WORK/stderr.txt"; }

e2e_start "$E2E_WORK" "$E2E_PROGRAM" --broadcast "$NCHAN_PUB" --record keys.txt --speed 500 \
    --title "Seuraajille" talk.txt
e2e_find_window
e2e_wait_until 20 "line 1 typing" typing_row 4
e2e_key Right space
worker="$(nchan_worker)"
[ -n "$worker" ] || e2e_fail "no nginx worker"
kill -STOP "$worker"
e2e_key Left Right
# The engine does not answer; the talk goes on typing at its pace.
e2e_wait_until 20 "line 3 typing while the engine hangs" typing_row 6
e2e_wait_until 20 "the behind line" said "on jäljessä"
kill -KILL "$worker"
e2e_wait_until 20 "the caught-up line" said "on saanut kiinni"
e2e_wait_until 40 "page 1's prompt" prompt_shown
e2e_key Return
e2e_wait_until 20 "the end of the text" end_shown
# An edit saved during the talk: the start again still types the text the viewers have.
printf 'Muokattu kesken puheen\r\n' >"$E2E_WORK/talk.txt.new"
mv "$E2E_WORK/talk.txt.new" "$E2E_WORK/talk.txt"
e2e_key Return
first_line_typed() { [ "$(e2e_read text 4 1 6)" = "Rivi 1" ]; }
e2e_wait_until 20 "the text typed again as broadcast" first_line_typed
e2e_key x Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
[ "$(grep -c "on jäljessä" "$E2E_WORK/stderr.txt")" -eq 1 ] ||
    e2e_fail "the behind line not said once: $(cat "$E2E_WORK/stderr.txt")"

curl -s -N --max-time 3 -H 'Accept: text/event-stream' "$NCHAN_SUB" >"$E2E_WORK/late.txt" || true
python3 - "$E2E_WORK/late.txt" "$E2E_WORK/keys.txt" "$E2E_WORK/broadcast.txt" <<'CHECK' ||
import base64, json, sys
events = [json.loads(line[6:]) for line in open(sys.argv[1], encoding="utf-8")
          if line.startswith("data: ")]
recorded = [line.rstrip("\n") for line in open(sys.argv[2]) if not line.startswith("#")]
text = open(sys.argv[3], "rb").read()
talks = [event["talk"] for event in events if "talk" in event]
assert talks, "no message carries the talk"
talk = talks[0]
assert base64.b64decode(talk["text"]) == text, "the text differs"
assert (talk["speed"], talk["title"], talk["clicks"]) == (500, "Seuraajille", False), talk
# Each message names the place of its keys: after an engine that lost its buffer they come
# again, and in another order.
keys = {}
for event in events:
    for i, line in enumerate(event.get("keys", [])):
        assert keys.setdefault(event["k"] + i, line) == line, f"two keys at {event['k'] + i}"
keys = [keys[i] for i in range(len(keys))]
assert keys == recorded, f"keys {keys} against the recording's {recorded}"
ends = [event for event in events if event.get("end")]
assert ends and ends[0]["k"] == len(keys), "no end after the last key"
print(f"{len(events)} messages, {len(keys)} keys")
CHECK
    e2e_fail "the late follower's messages: $(head -c 3000 "$E2E_WORK/late.txt")"
e2e_pass
