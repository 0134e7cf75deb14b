# Files dropped onto the real window in Xvfb, by the drag-and-drop protocol a file manager
# speaks (XDND): the classic run on ./teksti.txt is left for the dropped text, decoded and
# shown from its start; a second drop replaces that; a dropped file that cannot be read is
# refused with one line on the standard error while the text on screen goes on; of two files
# dropped together the first is shown and one line tells of the other; ESC ends as ever. While
# a talk is recorded a drop is refused with a line saying why, and the recording goes on.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
export LANGUAGE=en  # the lines on the standard error are read in English
e2e_start_display

# drop_file PATH...: drags the PATHs from a window of our own onto the program's window and
# drops them: XdndEnter, XdndPosition (the program answers XdndStatus), XdndDrop; the program
# then asks for the files' URIs through the XdndSelection, gets them, and says XdndFinished.
drop_file() {
    timeout 20 python3 - "$E2E_WINDOW" "$@" <<'PYTHON' || e2e_fail "could not drop $*"
import ctypes, sys, time, urllib.parse
from ctypes import c_char_p, c_int, c_long, c_uint, c_ulong, c_void_p
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
for name, result, arguments in [
    ("XOpenDisplay", c_void_p, [c_char_p]),
    ("XInternAtom", c_ulong, [c_void_p, c_char_p, c_int]),
    ("XDefaultRootWindow", c_ulong, [c_void_p]),
    ("XCreateSimpleWindow", c_ulong,
     [c_void_p, c_ulong, c_int, c_int, c_uint, c_uint, c_uint, c_ulong, c_ulong]),
    ("XSetSelectionOwner", c_int, [c_void_p, c_ulong, c_ulong, c_ulong]),
    ("XSendEvent", c_int, [c_void_p, c_ulong, c_int, c_long, c_void_p]),
    ("XChangeProperty", c_int, [c_void_p, c_ulong, c_ulong, c_ulong, c_int, c_int, c_char_p, c_int]),
    ("XPending", c_int, [c_void_p]),
    ("XNextEvent", c_int, [c_void_p, c_void_p]),
    ("XFlush", c_int, [c_void_p]),
]:
    getattr(x11, name).restype = result
    getattr(x11, name).argtypes = arguments
CLIENT_MESSAGE, SELECTION_REQUEST, SELECTION_NOTIFY = 33, 30, 31
display = x11.XOpenDisplay(None)
target = int(sys.argv[1])
uri_list = "".join("file://" + urllib.parse.quote(path) + "\r\n" for path in sys.argv[2:]).encode()
atom = lambda name: x11.XInternAtom(display, name.encode(), 0)
source = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
x11.XSetSelectionOwner(display, atom("XdndSelection"), source, 0)

# An XEvent as the longs it is laid out in on this machine.
def message(kind, *data):
    event = (c_long * 24)()
    event[0], event[3], event[4], event[5], event[6] = CLIENT_MESSAGE, display, target, atom(kind), 32
    for i, value in enumerate(data):
        event[7 + i] = value
    x11.XSendEvent(display, target, 0, 0, event)
    x11.XFlush(display)

def wait_for(kind):
    deadline = time.time() + 10
    event = (c_long * 24)()
    while time.time() < deadline:
        if not x11.XPending(display):
            time.sleep(0.01)
            continue
        x11.XNextEvent(display, event)
        what = event[0] & 0xFFFFFFFF
        if what == SELECTION_REQUEST:
            requestor, selection, wanted, prop, when = event[5], event[6], event[7], event[8], event[9]
            x11.XChangeProperty(display, requestor, prop, wanted, 8, 0, uri_list, len(uri_list))
            notify = (c_long * 24)()
            notify[0], notify[3], notify[4], notify[5] = SELECTION_NOTIFY, display, requestor, selection
            notify[6], notify[7], notify[8] = wanted, prop, when
            x11.XSendEvent(display, requestor, 0, 0, notify)
            x11.XFlush(display)
        elif what == CLIENT_MESSAGE and event[5] == atom(kind):
            return event
    sys.exit(f"no {kind} from the program")

message("XdndEnter", source, 5 << 24, atom("text/uri-list"), 0, 0)
message("XdndPosition", source, 0, (100 << 16) | 100, 0, atom("XdndActionCopy"))
status = wait_for("XdndStatus")
if not status[8] & 1:
    sys.exit("the program does not take the drop")
message("XdndDrop", source, 0, 0, 0, 0)
wait_for("XdndFinished")
PYTHON
}

mkdir -p "$E2E_WORK/talk" "$E2E_WORK/elsewhere"
printf 'Klassinen teksti\r\n' >"$E2E_WORK/talk/teksti.txt"
# Today's UTF-8 with LF line ends, in a folder and under a name the classic reader never reads.
# Its bell has no glyph: the count of it is told at the end, after the later drops too.
printf 'Pudotettu teksti\nToinen rivi \xc3\xa4\nKello \a\n' >"$E2E_WORK/elsewhere/oma esitys.txt"
printf 'Kolmas\r\n' >"$E2E_WORK/elsewhere/kolmas.txt"

e2e_start "$E2E_WORK/talk" "$E2E_PROGRAM"
e2e_find_window
e2e_wait_until 20 "the classic text typed" e2e_row_is 4 "Klassinen teksti"
drop_file "$E2E_WORK/elsewhere/oma esitys.txt"
e2e_wait_until 20 "the dropped text's second line" e2e_row_is 5 $'Toinen rivi \x84'
e2e_row_is 4 "Pudotettu teksti" || e2e_fail "row 4 reads '$(e2e_read text 4)'"
e2e_wait_until 20 "the dropped text's bell" e2e_row_is 6 "Kello ?"

drop_file "$E2E_WORK/elsewhere/puuttuu.txt"
e2e_wait_until 10 "the refusal on the standard error" \
    grep -qxF "sunvarolmi: cannot present $E2E_WORK/elsewhere/puuttuu.txt: No such file or directory" \
    "$E2E_WORK/stderr.txt"
e2e_shot
e2e_row_is 4 "Pudotettu teksti" || e2e_fail "after the refused drop row 4 reads '$(e2e_read text 4)'"

drop_file "$E2E_WORK/elsewhere/kolmas.txt" "$E2E_WORK/elsewhere/oma esitys.txt"
e2e_wait_until 20 "the first of two dropped together" e2e_row_is 4 "Kolmas"
e2e_wait_until 10 "the line about the other" \
    grep -qxF "sunvarolmi: 2 files dropped at once; only the first is taken, one text at a time" \
    "$E2E_WORK/stderr.txt"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "exit status $E2E_STATUS"
grep -qxF "sunvarolmi: 1 character of $E2E_WORK/elsewhere/oma esitys.txt has no glyph and shows as ?" \
    "$E2E_WORK/stderr.txt" || e2e_fail "no count of the first drop's bell: $(cat "$E2E_WORK/stderr.txt")"

# While a talk is recorded its text stays: the replay types the text of the command line.
printf 'Nauhoitettu\r\n' >"$E2E_WORK/talk/esitys.txt"
e2e_start "$E2E_WORK/talk" "$E2E_PROGRAM" --record keys.txt esitys.txt
e2e_find_window
e2e_wait_until 20 "the recorded text typed" e2e_row_is 4 "Nauhoitettu"
drop_file "$E2E_WORK/elsewhere/kolmas.txt"
e2e_wait_until 10 "the refusal of the drop" \
    grep -qxF "sunvarolmi: cannot present $E2E_WORK/elsewhere/kolmas.txt: a talk being recorded keeps its text (--record)" \
    "$E2E_WORK/stderr.txt"
e2e_shot
e2e_row_is 4 "Nauhoitettu" || e2e_fail "after the drop row 4 reads '$(e2e_read text 4)'"
e2e_key Escape
e2e_wait_exit 10
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "recorded: exit status $E2E_STATUS"
[ "$(tail -n 1 "$E2E_WORK/talk/keys.txt" | cut -d' ' -f2)" = Escape ] ||
    e2e_fail "recorded: $(cat "$E2E_WORK/talk/keys.txt")"
e2e_pass
