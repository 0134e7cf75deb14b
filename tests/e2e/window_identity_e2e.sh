# What the desktop knows the window by: its class is the menu entry's StartupWMClass even when
# the program runs under another name, and it carries the program's icon, pixel for pixel the
# installed 64x64 one.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display

desktop_entry="$(dirname "$0")/../../packaging/sunvarolmi.desktop"
# The icon files the build drew, beside the tools folder.
icon_png="$(dirname "$E2E_TOOLS")/icons/hicolor/64x64/apps/sunvarolmi.png"
[ -s "$icon_png" ] || e2e_fail "no icon at $icon_png"

cp "$E2E_PROGRAM" "$E2E_WORK/renamed-presenter"
printf 'Hello\r\n' >"$E2E_WORK/teksti.txt"
e2e_start "$E2E_WORK" "$E2E_WORK/renamed-presenter"
e2e_find_window
e2e_wait_until 10 "page 1 shown" e2e_row_is 4 "Hello"

wanted_class="$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")"
[ -n "$wanted_class" ] || e2e_fail "no StartupWMClass in $desktop_entry"
class="$(xprop -id "$E2E_WINDOW" WM_CLASS)"
[ "$class" = "WM_CLASS(STRING) = \"$wanted_class\", \"$wanted_class\"" ] ||
    e2e_fail "window class: $class, the menu entry wants $wanted_class"

# _NET_WM_ICON: width, height, then one ARGB value per pixel.
xprop -id "$E2E_WINDOW" -notype -f _NET_WM_ICON 32c '=$0+\n' _NET_WM_ICON \
    >"$E2E_WORK/window-icon.txt" || e2e_fail "the window has no icon"
convert "png:$icon_png" -depth 8 "rgb:$E2E_WORK/icon.rgb" || e2e_fail "cannot read $icon_png"
python3 - "$E2E_WORK/window-icon.txt" "$E2E_WORK/icon.rgb" <<'PYTHON' ||
import sys
values = open(sys.argv[1]).read().split("=", 1)[1].replace(",", " ").split()
values = [int(value) for value in values]
rgb = open(sys.argv[2], "rb").read()
if values[:2] != [64, 64]:
    sys.exit(f"window icon is {values[0]}x{values[1]}, not 64x64")
pixels = values[2:2 + 64 * 64]
for index, argb in enumerate(pixels):
    expected = 0xFF000000 | rgb[3 * index] << 16 | rgb[3 * index + 1] << 8 | rgb[3 * index + 2]
    if argb != expected:
        sys.exit(f"window icon pixel {index % 64},{index // 64} is {argb:08x}, "
                 f"the installed icon's {expected:08x}")
PYTHON
    e2e_fail "the window's icon differs from the installed one"

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
e2e_pass
