# pty_runner.py DIR RESULT PIDFILE [--signal-on TEXT SIGNAL] [--key-on TEXT BYTES]
#               [--type-on TEXT BYTES] -- PROGRAM [ARGS...]
# Runs PROGRAM in DIR with a new pseudo-terminal as its standard input and output (its
# controlling terminal), collects what it writes into RESULT.out, and records in RESULT the exit
# status (negative: the signal that ended it) and whether the terminal's settings afterwards
# equal those before. When TEXT has been written: --signal-on sends SIGNAL once (NAME, or
# NAME@SECONDS that much later), --key-on types BYTES a second later and every second after,
# --type-on types BYTES once at once.
import fcntl, os, pty, signal, sys, termios, time

directory, result, pidfile = sys.argv[1:4]
rest = sys.argv[4:]
signal_on = key_on = type_on = None
while rest and rest[0] != "--":
    if rest[0] == "--signal-on":
        name, _, delay = rest[2].partition("@")
        signal_on = (rest[1].encode(), getattr(signal, "SIG" + name), float(delay or 0))
    elif rest[0] == "--key-on":
        key_on = (rest[1].encode(), rest[2].encode())
    elif rest[0] == "--type-on":
        type_on = (rest[1].encode(), rest[2].encode())
    rest = rest[3:]
program = rest[1:]

master, slave = pty.openpty()
before = termios.tcgetattr(slave)
child = os.fork()
if child == 0:
    os.setsid()
    fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
    os.dup2(slave, 0)
    os.dup2(slave, 1)
    os.close(master)
    os.chdir(directory)
    # As a shell's foreground job: a script's background job would leave SIGINT and SIGQUIT
    # ignored.
    for number in (signal.SIGINT, signal.SIGQUIT):
        signal.signal(number, signal.SIG_DFL)
    os.execvp(program[0], program)
with open(pidfile + ".tmp", "w") as f:
    f.write(str(child))
os.rename(pidfile + ".tmp", pidfile)

output = b""
status = None
key_due = None
signal_due = None
deadline = time.monotonic() + 60
while time.monotonic() < deadline:
    import select
    ready, _, _ = select.select([master], [], [], 0.05)
    if ready:
        try:
            output += os.read(master, 4096)
        except OSError:
            pass
    if type_on and type_on[0] in output:
        os.write(master, type_on[1])
        type_on = None
    if signal_on and signal_on[0] in output:
        if signal_due is None:
            signal_due = time.monotonic() + signal_on[2]
        if time.monotonic() >= signal_due:
            os.kill(child, signal_on[1])
            signal_on = None
    # A key during the report's busy pause is discarded, as it should be; so like a user, press
    # once more every second until the program ends.
    if key_on and key_on[0] in output:
        if key_due is None:
            key_due = time.monotonic() + 1
        elif time.monotonic() >= key_due:
            os.write(master, key_on[1])
            key_due += 1
    done, code = os.waitpid(child, os.WNOHANG)
    if done:
        status = os.waitstatus_to_exitcode(code)
        break
# What is still in the terminal's buffer.
while True:
    ready, _, _ = select.select([master], [], [], 0.1)
    if not ready:
        break
    try:
        chunk = os.read(master, 4096)
    except OSError:
        break
    if not chunk:
        break
    output += chunk
if status is None:
    os.kill(child, signal.SIGKILL)
    os.waitpid(child, 0)
after = termios.tcgetattr(slave)
lflag = after[3]
sane = after == before and bool(lflag & termios.ECHO) and bool(lflag & termios.ICANON)
with open(result + ".out", "wb") as f:
    f.write(output)
with open(result, "w") as f:
    f.write("status=%s\nsame_settings=%d\n" % (
        "timeout" if status is None else status, 1 if sane else 0))
