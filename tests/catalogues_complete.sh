# Every catalogue holds every text of the program, translated: English (po/en.po) lists all
# the texts the sources hand to common::message and gettext_translated, and a text missing from
# another language, or left empty there, would show in English in the middle of that language's
# lines. The texts handed on to a translating helper first count too: a video's failures
# (fail, check), the speaker's labels (label), the screen's texts (shown). The help texts are
# no call's literal: tests/run_texts_test.cpp looks them up in each catalogue. msgfmt --check
# (in the build) checks each one's form and that its %s stand where the English has them.
set -u
source_folder="${1:?usage: catalogues_complete.sh SOURCE_FOLDER}"
po_folder="$source_folder/po"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
(cd "$source_folder" && find common presenter render text_source desktop backends output \
    -name '*.cpp' -print0 | sort -z |
    xargs -0 xgettext --language=C++ --from-code=UTF-8 --keyword=message:1 \
        --keyword=gettext_translated:1 --keyword=fail:1 --keyword=check:2 --keyword=label:1 \
        --keyword=shown:1 --output="$work/used.pot") || exit 1
if ! msgcmp --use-untranslated "$po_folder/en.po" "$work/used.pot" 2>"$work/unused.txt"; then
    echo "en.po lacks texts the sources use:"
    grep -v 'warning: this message is not used' "$work/unused.txt"
    failed=1
fi
for catalogue in "$po_folder"/*.po; do
    [ "$catalogue" = "$po_folder/en.po" ] && continue
    if ! msgcmp "$catalogue" "$po_folder/en.po" 2>"$work/missing.txt"; then
        echo "$(basename "$catalogue") lacks texts of en.po:"
        cat "$work/missing.txt"
        failed=1
    fi
done
exit "$failed"
