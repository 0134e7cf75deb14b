# Ctrl combinations on real non-US keymaps (setxkbmap, keys sent by keycode, so the key's place
# is the same whatever the layout names it): Ctrl with a letter gives that letter's code as the
# layout names it, a key that is no letter a-z there gives nothing; and Shift with the keypad
# under NumLock gives the cursor keys' results.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
e2e_start_display
command -v setxkbmap >/dev/null || e2e_fail "setxkbmap missing (scripts/install-deps installs it)"

e2e_start "$E2E_WORK" "$E2E_TOOLS/console_demo_tool"
e2e_find_window
e2e_wait_until 10 "the demo's text" e2e_row_is 4 "Keys:"

# Keycodes of a PC keyboard under X (evdev): the place of the key, not its letter.
key_y_place=29   # US Y, German Z
key_p_right=34   # US [, Finnish and Swedish Å, German Ü
key_semicolon=47 # US ;, Finnish Ö
key_quote=48     # US ', Finnish Ä
key_z_place=52   # US Z, German Y
key_backslash=51
key_kp_7=79
key_kp_2=88

# LAYOUT|KEYS|RESULT: xdotool keys (a number is a keycode) and the result the demo shows.
key_results=(
    "fi|ctrl+$key_p_right|none"
    "fi|ctrl+$key_semicolon|none"
    "fi|ctrl+$key_quote|none"
    "fi|ctrl+$key_z_place|1A"
    "fi|$key_p_right|86"
    "de|ctrl+$key_y_place|1A"
    "de|ctrl+$key_z_place|19"
    "de|ctrl+$key_p_right|none"
    "us|ctrl+$key_backslash|1C"
    "us|Num_Lock shift+$key_kp_7|00 47"
    "us|shift+$key_kp_2|00 50"
    "us|$key_kp_7|37"
)
next_row() { [ "$1" -eq 29 ] && echo 6 || echo $(($1 + 1)); }
row=6
layout=""
for entry in "${key_results[@]}"; do
    IFS='|' read -r wanted keys expected <<<"$entry"
    if [ "$wanted" != "$layout" ]; then
        setxkbmap "$wanted" || e2e_fail "setxkbmap $wanted"
        layout="$wanted"
        sleep 0.3  # the program takes the new keymap from the server's notice
    fi
    # shellcheck disable=SC2086
    e2e_key $keys
    e2e_wait_until 10 "$layout: $keys gives '$expected' on row $row" e2e_row_is "$row" "$expected"
    row=$(next_row "$row")
done

e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "ESC: exit status $E2E_STATUS"
e2e_pass
