# `cmake --install BUILD --prefix P` as a distribution's packager runs it: exactly the expected
# files under P and nothing outside it, a menu entry, AppStream metadata and a manual page that
# their own checkers accept, and an icon whose every size and the SVG show the same picture.
# Usage: bash install_tree.sh BUILD_DIR
set -euo pipefail
build="$(realpath "${1:?usage: install_tree.sh BUILD_DIR}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-install.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() {
    echo "install_tree: FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.txt" || fail "cmake --install failed"

expected_files=(
    bin/sunvarolmi
    share/applications/sunvarolmi.desktop
    share/bash-completion/completions/sunvarolmi
    share/doc/sunvarolmi/LICENSE
    share/doc/sunvarolmi/README.md
    share/doc/sunvarolmi/teksti.txt
    share/icons/hicolor/128x128/apps/sunvarolmi.png
    share/icons/hicolor/256x256/apps/sunvarolmi.png
    share/icons/hicolor/32x32/apps/sunvarolmi.png
    share/icons/hicolor/64x64/apps/sunvarolmi.png
    share/icons/hicolor/scalable/apps/sunvarolmi.svg
    share/man/man1/sunvarolmi.1
    share/metainfo/org.sunvarolmi.sunvarolmi.metainfo.xml
    share/sunvarolmi/example.txt
)
# A catalogue for each language the texts are translated into, where gettext looks.
for po in "$(dirname "$0")"/../../po/*.po; do
    expected_files+=("share/locale/$(basename "$po" .po)/LC_MESSAGES/sunvarolmi.mo")
done
# The renderer comes where FFmpeg's libraries were found.
render=false
if [ -x "$build/render/sunvarolmi-render" ]; then
    render=true
    expected_files+=(
        bin/sunvarolmi-render
        share/bash-completion/completions/sunvarolmi-render
        share/man/man1/sunvarolmi-render.1
        # the video writer, which the renderer loads only for a video
        "$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")/sunvarolmi/video/sunvarolmi-video.so"
    )
fi
installed="$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
wanted="$(printf '%s\n' "${expected_files[@]}" | LC_ALL=C sort)"
[ "$installed" = "$wanted" ] ||
    fail "installed files differ from the expected ones:$(diff <(echo "$wanted") <(echo "$installed") | sed 's/^/\n  /')"
# Every file the install wrote, by cmake's own record of it, lies under the prefix.
outside="$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)"
[ -z "$outside" ] || fail "installed outside the prefix: $outside"
[ -x "$prefix/bin/sunvarolmi" ] || fail "bin/sunvarolmi is not executable"

desktop="$prefix/share/applications/sunvarolmi.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
entry_values=(
    "Exec=sunvarolmi --example %f"
    "MimeType=text/plain;"
    "Icon=sunvarolmi"
    "StartupWMClass=sunvarolmi"
)
for line in "${entry_values[@]}"; do
    grep -qxF "$line" "$desktop" || fail "the menu entry lacks the line '$line'"
done

metainfo="$prefix/share/metainfo/org.sunvarolmi.sunvarolmi.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >"$work/appstream.txt" 2>&1 ||
    fail "appstreamcli rejects the metadata: $(cat "$work/appstream.txt")"
grep -q '<launchable type="desktop-id">sunvarolmi.desktop</launchable>' "$metainfo" ||
    fail "the metadata does not name the menu entry"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metadata has no screenshot"

# The manual pages: no warnings, their NAME lines, and each names the other under SEE ALSO.
manual_text() {
    LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1" 2>/dev/null
}
pages=("$prefix/share/man/man1/sunvarolmi.1")
$render && pages+=("$prefix/share/man/man1/sunvarolmi-render.1")
for page in "${pages[@]}"; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
    [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
done
page="$prefix/share/man/man1/sunvarolmi.1"
[ "$(lexgrog "$page" 2>&1)" = "$page: \"sunvarolmi - type a text onto a 16-colour screen, page by page\"" ] ||
    fail "the manual page's NAME line reads: $(lexgrog "$page" 2>&1)"
text="$(manual_text "$page")"
for phrase in "--example" "--fullscreen" "--speed" "EXIT STATUS" "dropped onto the window"; do
    grep -qF -- "$phrase" <<<"$text" || fail "the manual page does not mention $phrase"
done
if $render; then
    grep -A3 '^SEE ALSO' <<<"$text" | grep -qF 'sunvarolmi-render(1)' ||
        fail "sunvarolmi(1) does not name sunvarolmi-render(1) under SEE ALSO"
    render_text="$(manual_text "$prefix/share/man/man1/sunvarolmi-render.1")"
    grep -A3 '^SEE ALSO' <<<"$render_text" | grep -qF 'sunvarolmi(1)' ||
        fail "sunvarolmi-render(1) does not name sunvarolmi(1) under SEE ALSO"
fi
# The menu's example: its first page tells how to present one's own text, then the sample.
example="$prefix/share/sunvarolmi/example.txt"
grep -qF "drop" "$example" || fail "the example does not tell how to present one's own text"
tail -c "$(stat -c %s "$(dirname "$0")/../../examples/teksti.txt")" "$example" |
    cmp -s - "$(dirname "$0")/../../examples/teksti.txt" || fail "the example does not end in the sample text"

# The icon: each PNG is its folder's size and, shrunk to 32x32, the same picture as the 32x32
# one; the SVG's squares paint exactly that picture too.
icons="$prefix/share/icons/hicolor"
convert "$icons/32x32/apps/sunvarolmi.png" -depth 8 "rgb:$work/icon32.rgb"
for size in 64 128 256; do
    file="$icons/${size}x${size}/apps/sunvarolmi.png"
    [ "$(identify -format '%wx%h' "$file")" = "${size}x${size}" ] || fail "$file is not ${size}x${size}"
    convert "$file" -filter point -resize 32x32 -depth 8 "rgb:$work/icon-$size.rgb"
    cmp -s "$work/icon32.rgb" "$work/icon-$size.rgb" || fail "the ${size}x${size} icon shows another picture"
done
python3 - "$icons/scalable/apps/sunvarolmi.svg" "$work/icon32.rgb" <<'PYTHON' || fail "the SVG icon shows another picture"
import sys
import xml.etree.ElementTree as tree
svg = tree.parse(sys.argv[1]).getroot()
size = 32
if svg.get("viewBox") != f"0 0 {size} {size}":
    sys.exit(f"viewBox {svg.get('viewBox')}")
picture = [[None] * size for _ in range(size)]
for rect in svg.iter("{http://www.w3.org/2000/svg}rect"):
    x, y = int(rect.get("x", 0)), int(rect.get("y", 0))
    colour = bytes.fromhex(rect.get("fill").lstrip("#"))
    for row in range(y, y + int(rect.get("height"))):
        for column in range(x, x + int(rect.get("width"))):
            picture[row][column] = colour
png = open(sys.argv[2], "rb").read()
for row in range(size):
    for column in range(size):
        at = 3 * (row * size + column)
        if picture[row][column] != png[at:at + 3]:
            sys.exit(f"pixel {column},{row} differs")
# Not a blank square: the gauge's green and red and the typed glyphs' yellow are there.
colours = {bytes(picture[r][c]) for r in range(size) for c in range(size)}
for wanted in ("55ff55", "aa0000", "ffff55"):
    if bytes.fromhex(wanted) not in colours:
        sys.exit(f"no #{wanted} in the icon")
PYTHON

echo "install_tree: PASS"
