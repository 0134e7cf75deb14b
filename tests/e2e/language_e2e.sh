# A person's title, name and language in the real window: in every language that has a
# catalogue, page 1 at its prompt is the very picture the renderer makes of it (header, lines and
# prompt, Cyrillic and all), and the English and German texts read back in their cells; the
# language comes from --language, else from the usual variables, English where there is no
# catalogue; the lines on the standard error speak the language too; the classic run stays
# Finnish whatever they say.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display
render="$(dirname "$E2E_PROGRAM")/../render/sunvarolmi-render"
[ -x "$render" ] || { e2e_log "no renderer beside the program: skipped"; exit 77; }
unset LANGUAGE

for n in $(seq 22); do printf 'Rivi %d\r\n' "$n"; done >"$E2E_WORK/talk.txt"
title="Доклад о погоде: Ελληνικά"
author="Åsa Öberg"

prompt_shown() { [ "$(e2e_read colour 27 1)" = 10 ]; }
# run_to_prompt NAME [ENV=VALUE...] -- OPTIONS...: page 1 at its prompt, read off the window into
# $E2E_WORK/NAME.png; then ESC.
run_to_prompt() {
    local name="$1" environment=()
    shift
    while [ "$1" != "--" ]; do
        environment+=("$1")
        shift
    done
    shift
    e2e_start "$E2E_WORK" env "${environment[@]}" "$E2E_PROGRAM" --speed 2560 "$@"
    e2e_find_window
    e2e_wait_until 30 "$name: the page prompt" prompt_shown
    e2e_shot
    e2e_read picture "$E2E_WORK/$name.png"
    e2e_key Escape
    e2e_wait_exit 10
    [ "$E2E_STATUS" -eq 0 ] || e2e_fail "$name: exit status $E2E_STATUS"
}
same_picture() {  # WHAT A.png B.png
    local differ
    differ="$(compare -metric AE "$2" "$3" null: 2>&1)" || true
    [ "$differ" = 0 ] || e2e_fail "$1: $differ pixels differ between $2 and $3"
}

for language in en fi sv de fr es ru; do
    run_to_prompt "$language" LANG=C.UTF-8 -- --language "$language" --title "$title" \
        --author "$author" talk.txt
    (cd "$E2E_WORK" && "$render" --language "$language" --speed 2560 --scale 1 --pages 1 \
        --title "$title" --author "$author" talk.txt "pages-$language/") ||
        e2e_fail "$language: the renderer failed"
    same_picture "$language" "$E2E_WORK/$language.png" "$E2E_WORK/pages-$language/page-001.png"
done

# The texts in their cells, as the reader sees them (code page 437 bytes: 0x8f is A-ring).
run_to_prompt english LANG=C.UTF-8 -- --language en --author "$author" talk.txt
[ "$(e2e_read text 1 5 29)" = "Sunvarolmipeskadorinuva v 1.0" ] || e2e_fail "English: the title"
[ "$(e2e_read text 2 10 13)" = $'By: \x8fsa \x99berg' ] || e2e_fail "English: $(e2e_read text 2)"
[ "$(e2e_read text 1 45 10)" = "Sounds:Off" ] || e2e_fail "English: $(e2e_read text 1)"
[ "$(e2e_read text 2 40 7)" = "Page: 1" ] || e2e_fail "English: $(e2e_read text 2)"
[ "$(e2e_read text 1 65 11)" = "Text speed:" ] || e2e_fail "English: $(e2e_read text 1)"
e2e_row_is 27 "Press ENTER for the next page or ESC to end..." ||
    e2e_fail "English: the prompt reads $(e2e_read text 27)"

# No --language: the variables, in gettext's order; a language without a catalogue is English.
check_page_label() {  # NAME LABEL ENV...
    local name="$1" label="$2"
    shift 2
    run_to_prompt "$name" "$@" -- talk.txt
    [ "$(e2e_read text 2 40 ${#label})" = "$label" ] ||
        e2e_fail "$name: row 2 reads $(e2e_read text 2)"
}
check_page_label lang "Seite:" LANG=de_DE.UTF-8
check_page_label lc-messages "Sida:" LANG=de_DE.UTF-8 LC_MESSAGES=sv_SE.UTF-8
check_page_label lc-all "Sivu:" LC_MESSAGES=sv_SE.UTF-8 LC_ALL=fi_FI.UTF-8
check_page_label language "Seite:" LANG=fi_FI.UTF-8 LANGUAGE=pt_BR:de
check_page_label no-catalogue "Page:" LANG=pt_BR.UTF-8
check_page_label c-locale "Page:" LC_ALL=C LANG=fi_FI.UTF-8

# --help speaks the language as well.
help_line="$(env -u DISPLAY LANG=sv_SE.UTF-8 "$E2E_PROGRAM" --help | head -n 1)"
[ "$help_line" = "Användning: sunvarolmi [FLAGGOR] [FIL]" ] || e2e_fail "Swedish --help: $help_line"
help_line="$(env -u DISPLAY "$E2E_PROGRAM" --language ru --help | head -n 1)"
[ "$help_line" = "Использование: sunvarolmi [ПАРАМЕТРЫ] [ФАЙЛ]" ] || e2e_fail "Russian --help: $help_line"

# The lines on the standard error speak it too, with the names and numbers as given; refused
# before any window (no display at all). LANGUAGE, LANG: the run's variables; ARGS after them.
mkdir -p "$E2E_WORK/kansio"
while IFS='|' read -r variables words status line; do
    err="$E2E_WORK/refusal.txt"
    got=0
    # shellcheck disable=SC2086  # the table's variables and words are split as written
    (cd "$E2E_WORK" && exec env -u DISPLAY $variables "$E2E_PROGRAM" $words </dev/null \
        >/dev/null 2>"$err") || got=$?
    [ "$got" -eq "$status" ] || e2e_fail "$variables $words: status $got, not $status"
    [ "$(head -n 1 "$err")" = "$line" ] || e2e_fail "$variables $words: stderr '$(cat "$err")'"
done <<'CASES'
LANG=C.UTF-8|--language de --speed 9000 talk.txt|2|sunvarolmi: --speed erwartet eine ganze Zahl von 50 bis 2560, nicht '9000'
LANG=sv_SE.UTF-8|puuttuu.txt|1|sunvarolmi: kan inte öppna puuttuu.txt: Filen eller katalogen finns inte
LANG=C.UTF-8|--language ru --record kansio talk.txt|2|sunvarolmi: --record kansio: это папка
LANGUAGE=fr|--start-page 0 talk.txt|2|sunvarolmi: --start-page attend un numéro de page à partir de 1, pas '0'
LANGUAGE=es|--bogus|2|sunvarolmi: opción desconocida '--bogus'
LANG=pt_BR.UTF-8|--scale big talk.txt|2|sunvarolmi: --scale wants fill or whole, not 'big'
CASES
hint="$(env -u DISPLAY "$E2E_PROGRAM" --language fi --scale 3 2>&1 | tail -n 1)"
[ "$hint" = "Käyttö: sunvarolmi [VALITSIMET] [TIEDOSTO]; 'sunvarolmi --help' kertoo lisää." ] ||
    e2e_fail "Finnish usage hint: $hint"

# The classic run reads none of them.
cp "$E2E_WORK/talk.txt" "$E2E_WORK/teksti.txt"
e2e_start "$E2E_WORK" env LANGUAGE=de LANG=de_DE.UTF-8 "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 30 "classic: the header" e2e_cell_colour_is 2 40 14
[ "$(e2e_read text 2 40 5)" = "Sivu:" ] || e2e_fail "classic: row 2 reads $(e2e_read text 2)"
e2e_key Escape
e2e_wait_exit 10
e2e_pass
