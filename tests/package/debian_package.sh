# The Debian packages: one `cpack -G DEB` makes sunvarolmi (the presenter, on SDL alone) and,
# where the renderer is built, sunvarolmi-render (on FFmpeg's libraries); each one's
# dependencies come from the shared libraries its program uses, and `lintian --pedantic` finds
# no error, no warning and no hardening tag in either. On a throw-away machine (CI=true, as
# root) both are then installed for real with apt-get, each program is run from /usr/bin (the
# presenter as its menu entry starts it, in Xvfb, where it shows the bundled example), and both
# are purged again: nothing they brought may be left outside /var/lib/dpkg. Elsewhere that part
# is skipped: it changes the machine.
# Usage: bash debian_package.sh BUILD_DIR TOOLS_DIR
set -euo pipefail
build="$(realpath "${1:?usage: debian_package.sh BUILD_DIR TOOLS_DIR}")"
tools="$(realpath "${2:?usage: debian_package.sh BUILD_DIR TOOLS_DIR}")"
skipped=77
work="$(mktemp -d "${TMPDIR:-/tmp}/sunvarolmi-deb.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() {
    echo "debian_package: FAIL: $*" >&2
    exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.txt" 2>&1) ||
    fail "cpack failed: $(tail -n 20 "$work/cpack.txt")"
names=(sunvarolmi)
[ -x "$build/render/sunvarolmi-render" ] && names+=(sunvarolmi-render)
made="$(cd "$work/out" && ls -- *.deb | LC_ALL=C sort | tr '\n' ' ')"
wanted_made=""
for name in "${names[@]}"; do wanted_made+="${name}_1.0_$(dpkg --print-architecture).deb "; done
[ "$made" = "$(tr ' ' '\n' <<<"$wanted_made" | grep . | LC_ALL=C sort | tr '\n' ' ')" ] ||
    fail "cpack made '$made', not '$wanted_made'"
package_of() { echo "$work/out/${1}_1.0_$(dpkg --print-architecture).deb"; }

# depended_on PACKAGE: the names in its Depends, one a line.
depended_on() { dpkg-deb -f "$(package_of "$1")" Depends | tr ',' '\n' | awk '{print $1}'; }
for library in libc6 libsdl2-2.0-0 libstdc++6; do
    depended_on sunvarolmi | grep -qxF "$library" || fail "sunvarolmi does not depend on $library"
done
if dpkg-deb -f "$(package_of sunvarolmi)" Depends Recommends | grep -E 'lib(av|sw)'; then
    fail "the presenter's package depends on FFmpeg's libraries"
fi
# contains PACKAGE PATH...: each PATH is in the package.
contains() {
    local package="$1" path contents
    shift
    contents="$(dpkg-deb -c "$(package_of "$package")" | awk '{print $6}')"
    for path in "$@"; do
        grep -qxF "./$path" <<<"$contents" || fail "$package lacks /$path"
    done
    if [ "$package" = sunvarolmi ] && grep -q render <<<"$contents"; then
        fail "sunvarolmi holds the renderer's files: $(grep render <<<"$contents" | tr '\n' ' ')"
    fi
}
contains sunvarolmi usr/bin/sunvarolmi usr/share/applications/sunvarolmi.desktop \
    usr/share/doc/sunvarolmi/copyright usr/share/doc/sunvarolmi/changelog.gz \
    usr/share/man/man1/sunvarolmi.1.gz usr/share/icons/hicolor/scalable/apps/sunvarolmi.svg \
    usr/share/metainfo/org.sunvarolmi.sunvarolmi.metainfo.xml usr/share/sunvarolmi/example.txt \
    usr/share/bash-completion/completions/sunvarolmi usr/share/locale/fi/LC_MESSAGES/sunvarolmi.mo \
    usr/share/locale/ru/LC_MESSAGES/sunvarolmi.mo
if [ ${#names[@]} -eq 2 ]; then
    contains sunvarolmi-render usr/bin/sunvarolmi-render usr/share/man/man1/sunvarolmi-render.1.gz \
        usr/share/doc/sunvarolmi-render/copyright usr/share/doc/sunvarolmi-render/changelog.gz \
        usr/share/bash-completion/completions/sunvarolmi-render
    for library in libavcodec libavformat libswscale; do
        depended_on sunvarolmi-render | grep -q "^$library" ||
            fail "sunvarolmi-render does not depend on $library"
    done
    [ "$(dpkg-deb -f "$(package_of sunvarolmi-render)" Recommends)" = sunvarolmi ] ||
        fail "sunvarolmi-render does not recommend the presenter"
fi
# The archive section, the manual pages' section and the menu's categories tell one story.
for name in "${names[@]}"; do
    [ "$(dpkg-deb -f "$(package_of "$name")" Section)" = misc ] || fail "$name is not in section misc"
done
grep -qxF 'Categories=Office;Presentation;' "$(dirname "$0")/../../packaging/sunvarolmi.desktop" ||
    fail "the menu entry's categories changed"

packages=()
for name in "${names[@]}"; do packages+=("$(package_of "$name")"); done
lintian --pedantic -I "${packages[@]}" >"$work/lintian.txt" 2>&1 || true
tags="$(grep -v 'running with root privileges' "$work/lintian.txt" || true)"
if grep -E '^(E|W): ' <<<"$tags" || grep -i 'hardening' <<<"$tags"; then
    fail "lintian --pedantic: $tags"
fi
# What may stay, as docs/installing.md explains: the compiler's note in the executables.
unexplained="$(grep -v -E '^I: [a-z-]+: binary-has-unneeded-section \.comment ' <<<"$tags" || true)"
[ -z "$unexplained" ] || fail "lintian tags the README does not explain: $unexplained"

if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
    echo "debian_package: the packages are sound; installing them for real runs only on a" \
        "throw-away machine (CI=true, as root): skipped" >&2
    exit "$skipped"
fi
for name in "${names[@]}"; do
    if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "install ok installed"; then
        fail "a $name package is installed already; this test would remove it"
    fi
done

# What the machine holds before, to compare with what it holds after the purge.
machine_files() {
    find /usr /etc /opt /var -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o \
        -path /var/cache -o -path /var/log -o -path /var/tmp \) -prune -o -print 2>/dev/null |
        LC_ALL=C sort
}
machine_files >"$work/before.txt"
chmod 755 "$work" "$work/out"
chmod 644 "${packages[@]}"  # apt's unprivileged download user reads them
remove_packages() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${names[@]}" >/dev/null 2>&1 || true
}
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${packages[@]}" \
    >"$work/apt.txt" 2>&1 || { remove_packages; fail "apt-get install: $(tail -n 20 "$work/apt.txt")"; }


# The renderer from /usr/bin, on a text of two lines: one PNG page.
printf 'Rendered\r\nfrom the package\r\n' >"$work/render.txt"
if [ ${#names[@]} -eq 2 ]; then
    (cd "$work" && PATH=/usr/bin:/bin sunvarolmi-render render.txt pages/) >"$work/render-out.txt" 2>&1 ||
        { remove_packages; fail "the installed renderer: $(cat "$work/render-out.txt")"; }
    [ -s "$work/pages/page-001.png" ] || { remove_packages; fail "the installed renderer wrote no page"; }
fi

# The installed presenter in Xvfb (lib.sh keeps its own clean-up; the packages go after it).
package_work="$work"
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init /usr/bin/sunvarolmi "$tools"
trap 'e2e_cleanup; remove_packages; rm -rf "$package_work"' EXIT
e2e_start_display

entry=/usr/share/applications/sunvarolmi.desktop
[ -f "$entry" ] || e2e_fail "no menu entry at $entry"
[ -f /usr/share/man/man1/sunvarolmi.1.gz ] || e2e_fail "no manual page installed"
command="$(sed -n 's/^Exec=//p' "$entry")"
home="$E2E_WORK/home"
mkdir -p "$home"
# A teksti.txt in the home folder, which the menu's start must not show.
printf 'Installed\r\nfrom the package\r\n' >"$home/teksti.txt"
# menu_start [FILE]: the menu entry's command as a desktop runs it, in the home folder with PATH
# finding /usr/bin; the field code %f stands for the file opened with it, or for nothing.
menu_start() {
    local line
    if [ $# -eq 0 ]; then line="${command/ %f/}"; else line="${command/\%f/$1}"; fi
    (cd "$home" && HOME="$home" PATH=/usr/bin:/bin exec $line \
        </dev/null >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
    E2E_PID=$!
    e2e_find_window
}

# From the menu with no file: the bundled example, whose first page says how to show one's own.
menu_start
e2e_wait_until 30 "the example's first line typed" e2e_row_is 4 "Tervetuloa! Welcome to Sunvarolmi."
class="$(xprop -id "$E2E_WINDOW" WM_CLASS)"
wanted_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ "$class" = "WM_CLASS(STRING) = \"$wanted_class\", \"$wanted_class\"" ] ||
    e2e_fail "window class: $class, the menu entry wants $wanted_class"
xprop -id "$E2E_WINDOW" _NET_WM_ICON | grep -q "Icon (64 x 64)" || e2e_fail "the window has no icon"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after the example"

# "Open with" from a file manager: the file it hands over.
menu_start "$home/teksti.txt"
e2e_wait_until 20 "the opened file typed" e2e_row_is 5 "from the package"
e2e_row_is 4 "Installed" || e2e_fail "row 4 reads '$(e2e_read text 4)'"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS after the opened file"

# Purged, the packages leave nothing behind.
remove_packages
for name in "${names[@]}"; do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q "installed" &&
        e2e_fail "$name is still installed after the purge"
done
machine_files >"$package_work/after.txt"
# The system's own indexes, which its triggers rebuild for whatever is installed, may appear.
left="$(comm -13 "$package_work/before.txt" "$package_work/after.txt" |
    grep -v -E '^/usr/share/(applications/mimeinfo\.cache|icons/[^/]+/icon-theme\.cache)$' || true)"
[ -z "$left" ] || e2e_fail "left behind after the purge: $left"
e2e_pass
