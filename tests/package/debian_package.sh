# The Debian package: `cpack -G DEB` makes it, its dependencies come from the shared libraries
# the program uses, and lintian finds no error in it. On a throw-away machine (CI=true, as
# root) it is then installed for real with apt-get, the installed program is started from
# /usr/bin the way the menu entry starts it (no file, in the home folder, so it presents
# ~/teksti.txt) in Xvfb, and the package is removed again. Elsewhere that part is skipped: it
# changes the machine.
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
packages=("$work"/out/sunvarolmi_*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "no single sunvarolmi_*.deb made"
package="${packages[0]}"

depends="$(dpkg-deb -f "$package" Depends)"
depended_on="$(tr ',' '\n' <<<"$depends" | awk '{print $1}')"
for library in libc6 libsdl2-2.0-0 libstdc++6 libx11-6; do
    grep -qxF "$library" <<<"$depended_on" || fail "Depends lacks $library: $depends"
done
contents="$(dpkg-deb -c "$package" | awk '{print $6}')"
for path in ./usr/bin/sunvarolmi ./usr/share/applications/sunvarolmi.desktop \
    ./usr/share/doc/sunvarolmi/copyright ./usr/share/man/man6/sunvarolmi.6.gz \
    ./usr/share/icons/hicolor/scalable/apps/sunvarolmi.svg; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

lintian --fail-on error "$package" >"$work/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.txt")"
grep -v 'running with root privileges' "$work/lintian.txt" >&2 || true

if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
    echo "debian_package: the package is sound; installing it for real runs only on a" \
        "throw-away machine (CI=true, as root): skipped" >&2
    exit "$skipped"
fi
if dpkg-query -W -f='${Status}' sunvarolmi 2>/dev/null | grep -q "install ok installed"; then
    fail "a sunvarolmi package is installed already; this test would remove it"
fi

cp "$package" "$work/package.deb"
chmod 755 "$work"
chmod 644 "$work/package.deb"  # apt's unprivileged download user reads it
remove_package() {
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq sunvarolmi >/dev/null 2>&1 || true
}
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$work/package.deb" \
    >"$work/apt.txt" 2>&1 || { remove_package; fail "apt-get install: $(tail -n 20 "$work/apt.txt")"; }

# The installed program in Xvfb (lib.sh keeps its own clean-up; the package goes after it).
package_work="$work"
source "$(dirname "$0")/../e2e/lib.sh"
e2e_init /usr/bin/sunvarolmi "$tools"
trap 'e2e_cleanup; remove_package; rm -rf "$package_work"' EXIT
e2e_start_display

entry=/usr/share/applications/sunvarolmi.desktop
[ -f "$entry" ] || e2e_fail "no menu entry at $entry"
[ -f /usr/share/man/man6/sunvarolmi.6.gz ] || e2e_fail "no manual page installed"
# The menu's command without a file: the field code %f stands for nothing.
command="$(sed -n 's/^Exec=//p' "$entry")"
command="${command/ %f/}"
[ "$command" = sunvarolmi ] || e2e_fail "the menu entry runs '$command'"
home="$E2E_WORK/home"
mkdir -p "$home"
printf 'Installed\r\nfrom the package\r\n' >"$home/teksti.txt"
# A desktop starts its menu's programs in the home folder, with PATH finding /usr/bin.
(cd "$home" && HOME="$home" PATH=/usr/bin:/bin exec $command \
    </dev/null >"$E2E_WORK/stdout.txt" 2>"$E2E_WORK/stderr.txt") &
E2E_PID=$!
e2e_find_window
e2e_wait_until 20 "~/teksti.txt typed" e2e_row_is 5 "from the package"
e2e_row_is 4 "Installed" || e2e_fail "row 4 reads '$(e2e_read text 4)'"
class="$(xprop -id "$E2E_WINDOW" WM_CLASS)"
wanted_class="$(sed -n 's/^StartupWMClass=//p' "$entry")"
[ "$class" = "WM_CLASS(STRING) = \"$wanted_class\", \"$wanted_class\"" ] ||
    e2e_fail "window class: $class, the menu entry wants $wanted_class"
xprop -id "$E2E_WINDOW" _NET_WM_ICON | grep -q "Icon (64 x 64)" || e2e_fail "the window has no icon"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
