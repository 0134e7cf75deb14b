# Without any display the screen cannot be had: the real program writes the fatal report to its
# standard output (a file here, so no key prompt), names the cause in one line on the standard
# error and ends at once with exit status 1.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

printf 'Rivi\r\n' >"$E2E_WORK/teksti.txt"
expected=$'\r\nIllegal function call in line 0 of module SUNVAROL at address 1F4C:03A6\r\n'
status=0
(cd "$E2E_WORK" && exec timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY "$E2E_PROGRAM" \
    </dev/null >"$E2E_WORK/out.txt" 2>"$E2E_WORK/stderr.txt") || status=$?
[ "$status" -ne 124 ] || e2e_fail "the program did not end within 20 s"
[ "$status" -eq 1 ] || e2e_fail "exit status $status"
[ "$(wc -l <"$E2E_WORK/stderr.txt")" -eq 1 ] &&
    grep -q '^sunvarolmi: cannot open a window: .' "$E2E_WORK/stderr.txt" ||
    e2e_fail "stderr: $(cat "$E2E_WORK/stderr.txt")"
[ "$(cat "$E2E_WORK/out.txt"; printf x)" = "${expected}x" ] ||
    e2e_fail "report: $(od -c "$E2E_WORK/out.txt" | head -5)"
e2e_pass
