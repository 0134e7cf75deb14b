# The command line of the real program: --help and --version; every refusal ending with status
# 2 and its two lines before any window opens; a person's UTF-8 file with LF line ends, named as
# the classic reader would refuse, shown decoded and wrapped on page 1 and page 2 at the given
# speed with the clicks on; a FILE that can't be read (status 1 and its line, no window); the
# classic run's advice about a teksti.txt of today; --fullscreen.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

a=$'\x84'
usage_hint="Usage: sunvarolmi [OPTIONS] [FILE]; 'sunvarolmi --help' tells more."

# run_without_display ARGS...: the program with no display at all, so that a window it tried
# to open would end it with status 1; sets status, out and err.
run_without_display() {
    status=0
    (cd "$E2E_WORK" && exec timeout 20 env -u DISPLAY LANGUAGE=en "$E2E_PROGRAM" "$@" \
        </dev/null >"$E2E_WORK/out.txt" 2>"$E2E_WORK/err.txt") || status=$?
    out="$(cat "$E2E_WORK/out.txt")"
    err="$(cat "$E2E_WORK/err.txt")"
}

run_without_display --help
[ "$status" -eq 0 ] && [ -z "$err" ] || e2e_fail "--help: status $status, stderr '$err'"
[ "$(head -n 1 <<<"$out")" = "Usage: sunvarolmi [OPTIONS] [FILE]" ] || e2e_fail "--help: $out"
grep -q -- '--speed N' <<<"$out" || e2e_fail "--help does not name --speed"
run_without_display --version
[ "$status" -eq 0 ] && [ "$out" = "sunvarolmi 1.0" ] || e2e_fail "--version: $status '$out'"

# --help and --version whose text can't be written: a full disk, a closed standard output. The
# write and the close are checked: status 1 and one line.
for words in --help --version; do
    for into in '>/dev/full' '>&-'; do
        status=0
        err=$(cd "$E2E_WORK" && eval "env -u DISPLAY \"\$E2E_PROGRAM\" $words $into" 2>&1) || status=$?
        [ "$status" -eq 1 ] && [ "$err" = "${err%%$'\n'*}" ] && [[ "$err" == "sunvarolmi: write error: "* ]] ||
            e2e_fail "$words $into: status $status, stderr '$err'"
    done
done

while IFS='|' read -r words reason; do
    # shellcheck disable=SC2086  # the words are meant to split
    run_without_display $words
    [ "$status" -eq 2 ] || e2e_fail "'$words': status $status, stderr '$err'"
    [ -z "$out" ] || e2e_fail "'$words': wrote '$out' on the standard output"
    [ "$err" = "sunvarolmi: $reason"$'\n'"$usage_hint" ] || e2e_fail "'$words': stderr '$err'"
done <<'CASES'
--bogus|unknown option '--bogus'
-z x.txt|unknown option '-z'
--speed|--speed needs a value
--speed 2561|--speed wants a whole number from 50 to 2560, not '2561'
--speed=fast|--speed wants a whole number from 50 to 2560, not 'fast'
--clicks=on|--clicks takes no value
a.txt b.txt|one text at a time, not 'a.txt' and 'b.txt'
CASES

e2e_start_display

# Page 1: a box line, a line of 87 columns that wraps at its last space before column 80, a
# pause, then numbered lines to line 22; page 2: quotes, a dash and an ellipsis spelled plainly.
mkdir -p "$E2E_WORK/texts" "$E2E_WORK/elsewhere"
file="$E2E_WORK/texts/oma: teksti+1.txt"
{
    printf '┌─ Hyvää päivää ─┐\n'
    printf 'Pitkä rivi, jossa on sanoja ja sanoja ja sanoja ja yhä lisää sanoja rivin loppuun asti.\n'
    printf 'TAUKO\n'
    for n in $(seq 5 22); do printf 'Rivi %d ä\n' "$n"; done
    printf 'Sivu 2: “ok” – …\n'
} >"$file"

page_one_shown() {
    e2e_row_is 4 $'\xda\xc4'" Hyv$a$a p${a}iv$a$a "$'\xc4\xbf' &&
        e2e_row_is 5 "Pitk$a rivi, jossa on sanoja ja sanoja ja sanoja ja yh$a lis$a$a sanoja rivin" &&
        e2e_row_is 6 "loppuun asti." && e2e_row_is 7 "" && e2e_row_is 8 "Rivi 5 $a" &&
        e2e_row_is 25 "Rivi 22 $a" && e2e_cell_colour_is 25 1 4
}
page_two_shown() {
    e2e_row_is 4 'Sivu 2: "ok" - ...' &&
        [ "$(e2e_read text 5 1 14)" = "Teksti loppui," ]
}

e2e_start "$E2E_WORK/elsewhere" "$E2E_PROGRAM" --speed 2560 --clicks "$file"
e2e_find_window
e2e_wait_until 30 "page 1 of the UTF-8 file" page_one_shown
[ "$(e2e_read text 1 51 6)" = "P$a${a}ll$a" ] || e2e_fail "the clicks are not on"
[ "$(e2e_read geometry | cut -d' ' -f1-2)" = "1280 960" ] || e2e_fail "not a window: $(e2e_read geometry)"
e2e_key Return
e2e_wait_until 20 "page 2 and the end of the text" page_two_shown
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after ESC"
[ ! -s "$E2E_WORK/stderr.txt" ] || e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"

# A FILE that can't be read is refused before any window (there is no display to open one on):
# status 1 and one line naming it and why. Options alone mean teksti.txt here.
mkdir -p "$E2E_WORK/texts/tyhja" "$E2E_WORK/nothing-here"
mkfifo "$E2E_WORK/texts/putki"
while IFS='|' read -r folder name reason; do
    args=("$name")
    [ "$name" = "--clicks" ] && name=teksti.txt
    (cd "$E2E_WORK/$folder" && exec timeout 10 env -u DISPLAY LANGUAGE=en "$E2E_PROGRAM" "${args[@]}" \
        </dev/null >"$E2E_WORK/out.txt" 2>"$E2E_WORK/err.txt") && status=0 || status=$?
    [ "$status" -eq 1 ] || e2e_fail "'${args[*]}': status $status, stderr $(cat "$E2E_WORK/err.txt")"
    [ ! -s "$E2E_WORK/out.txt" ] || e2e_fail "'${args[*]}': wrote on the standard output"
    [ "$(cat "$E2E_WORK/err.txt")" = "sunvarolmi: cannot open $name: $reason" ] ||
        e2e_fail "'${args[*]}': stderr $(cat "$E2E_WORK/err.txt")"
done <<'CASES'
texts|puuttuu.txt|No such file or directory
texts|tyhja|no teksti.txt in it
texts|putki|not a regular file
texts|/dev/zero|not a regular file
nothing-here|--clicks|No such file or directory
CASES

# Greek, Cyrillic and Latin beyond code page 437 in the window, each letter its own glyph, the
# ideographs in two cells each; the characters that have none are told of in one line.
letters="$E2E_WORK/texts/kielet.txt"
printf 'Καλημέρα κόσμε\nПривет, мир\nŁódź ĳ ſ 中文 😀 😀\n' >"$letters"
letters_shown() {
    [ "$(e2e_read letters 4 1 'Καλημέρα κόσμε')" = yes ] &&
        [ "$(e2e_read letters 5 1 'Привет, мир')" = yes ] &&
        [ "$(e2e_read letters 6 1 'Łódź ĳ ſ 中文 ? ?')" = yes ]
}
e2e_start "$E2E_WORK/elsewhere" env LANGUAGE=en "$E2E_PROGRAM" --speed 2560 "$letters"
e2e_find_window
e2e_wait_until 20 "Greek, Cyrillic and Latin letters" letters_shown
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "letters: exit status $E2E_STATUS"
[ "$(cat "$E2E_WORK/stderr.txt")" = "sunvarolmi: 2 characters of $letters have no glyph and show as ?" ] ||
    e2e_fail "letters: stderr $(cat "$E2E_WORK/stderr.txt")"

# The classic run on the same UTF-8 file: its old rules on the screen, one line of advice.
cp "$file" "$E2E_WORK/elsewhere/teksti.txt"
e2e_start "$E2E_WORK/elsewhere" "$E2E_PROGRAM"
e2e_find_window
classic_shown() { [ "$(e2e_read text 4 1 7)" = $'\xe2\x94\x8c\xe2\x94\x80 ' ]; }
e2e_wait_until 20 "the UTF-8 bytes undecoded" classic_shown
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "classic: exit status $E2E_STATUS"
grep -qx "sunvarolmi: teksti.txt looks like UTF-8 text with LF line ends, .*'sunvarolmi teksti.txt'.*" \
    "$E2E_WORK/stderr.txt" || e2e_fail "classic: stderr $(cat "$E2E_WORK/stderr.txt")"
[ "$(wc -l <"$E2E_WORK/stderr.txt")" -eq 1 ] || e2e_fail "classic: more than one line on stderr"

# --fullscreen, which needs a window manager to grant it: the picture fills the display's
# width at 4:3, in a black border above and below; a folder means its teksti.txt.
e2e_start_window_manager
cp "$file" "$E2E_WORK/texts/Teksti.txt"
e2e_start "$E2E_WORK/elsewhere" "$E2E_PROGRAM" --fullscreen "$E2E_WORK/texts"
e2e_find_window
E2E_FILL=1
e2e_wait_until 20 "the first line in full screen" e2e_row_is 4 $'\xda\xc4'" Hyv$a$a p${a}iv$a$a "$'\xc4\xbf'
[ "$(e2e_read geometry)" = "1400 1100 2.1875 0 25" ] || e2e_fail "not full screen: $(e2e_read geometry)"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "full screen: exit status $E2E_STATUS"

e2e_pass
