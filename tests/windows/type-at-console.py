#!/usr/bin/python3
"""Runs a command with a terminal of its own (under wine, the program's
console), types LINE into it once it has shown the password prompt (or,
with --after, TEXT) and the console reads the terminal (or two seconds after
the prompt, when no read is seen), and exits with the command's exit status
(1 if it does not end within two minutes).

Wine's console sets its terminal up in a thread of its own, which it may
start after the prompt shows, and now and then drops what was typed before
it reads: the line is typed once the prompt shows and a process reads the
terminal (or two seconds after the prompt, should that read not be seen),
and again every two seconds until the command ends (a line that arrives
twice is read once). With --then, LINE2 is typed in the same way once the
terminal asks again ("otra vez", an encryption's second prompt), and LINE no
more.

With --shown FILE, what the terminal showed is written to FILE at the end.

    type-at-console.py [--after TEXT] [--shown FILE] [--then LINE2] LINE COMMAND [ARGUMENT...]
"""
import glob
import os
import pty
import select
import signal
import sys
import termios
import time

arguments = sys.argv[1:]
prompt = b"password:"
if arguments[0] == "--after":
    prompt, arguments = arguments[1].encode(), arguments[2:]
shown_file = None
if arguments[0] == "--shown":
    shown_file, arguments = arguments[1], arguments[2:]
then = None
if arguments[0] == "--then":
    then, arguments = arguments[1].encode(), arguments[2:]
line, command = arguments[0].encode(), arguments[1:]
pid, terminal = pty.fork()
if pid == 0:
    os.execvp(command[0], command)
own_end = os.readlink(f"/proc/{pid}/fd/0")  # the terminal as the command has it


def reading_terminal():
    """Whether a process waits in read() on the command's terminal."""
    for task in glob.glob("/proc/[0-9]*/task/[0-9]*"):
        try:
            call = open(f"{task}/syscall").read().split()
            if call[0] == "0" and os.readlink(f"{task}/fd/{int(call[1], 16)}") == own_end:
                return True
        except (OSError, IndexError, ValueError):  # gone meanwhile, or not ours to read
            pass
    return False


deadline = time.monotonic() + 120
prompt_at = None
shown = b""
typed = 0
typed_at = None
status = None
while status is None and time.monotonic() < deadline:
    ready, _, _ = select.select([terminal], [], [], 0.1)
    if ready:
        try:
            shown += os.read(terminal, 4096)
        except OSError:  # the command has gone, and the terminal with it
            pass
    if prompt_at is None and prompt in shown:
        prompt_at = time.monotonic()
    if prompt_at is not None and (
            typed_at is None and (reading_terminal() or time.monotonic() - prompt_at > 2) or
            typed_at is not None and time.monotonic() - typed_at > 2):
        # Ctrl+Z and Ctrl+C reach the console as keys, as in a console
        # window, instead of the terminal stopping the program for them.
        modes = termios.tcgetattr(terminal)
        modes[3] &= ~termios.ISIG
        termios.tcsetattr(terminal, termios.TCSANOW, modes)
        if then is not None and b"otra" in shown:
            line, then = then, None
        os.write(terminal, line)
        typed, typed_at = typed + 1, time.monotonic()
    ended, raw = os.waitpid(pid, os.WNOHANG)
    if ended:
        status = os.waitstatus_to_exitcode(raw)
while True:  # what the command showed before it ended
    try:
        more = os.read(terminal, 4096) if select.select([terminal], [], [], 0)[0] else b""
    except OSError:
        more = b""
    if not more:
        break
    shown += more
if shown_file:
    with open(shown_file, "wb") as written:
        written.write(shown)
if status is None:
    os.kill(pid, signal.SIGKILL)
    print(f"the command did not end (the line typed {typed} times); the terminal showed", shown,
          file=sys.stderr)
    sys.exit(1)
if not typed:
    print("no prompt was shown; the terminal showed", shown, file=sys.stderr)
elif typed > 1:
    print(f"the line was typed {typed} times before the command ended", file=sys.stderr)
sys.exit(status if status >= 0 else 128 - status)
