#!/usr/bin/python3
"""Runs a command with a terminal of its own (under wine, the program's
console), types LINE into it once it has shown the password prompt, and exits with
the command's exit status (1 if it does not end within a minute).

    type-at-console.py LINE COMMAND [ARGUMENT...]
"""
import os
import pty
import select
import signal
import sys
import time

line, command = sys.argv[1].encode(), sys.argv[2:]
pid, terminal = pty.fork()
if pid == 0:
    os.execvp(command[0], command)

deadline = time.monotonic() + 60
shown = b""
typed = False
status = None
while status is None and time.monotonic() < deadline:
    ready, _, _ = select.select([terminal], [], [], 0.2)
    if ready:
        try:
            shown += os.read(terminal, 4096)
        except OSError:  # the command has gone, and the terminal with it
            pass
    if not typed and b"password:" in shown:
        time.sleep(0.2)  # the console reads keys once its prompt is out
        os.write(terminal, line)
        typed = True
    ended, raw = os.waitpid(pid, os.WNOHANG)
    if ended:
        status = os.waitstatus_to_exitcode(raw)
if status is None:
    os.kill(pid, signal.SIGKILL)
    print("the command did not end; the terminal showed", shown, file=sys.stderr)
    sys.exit(1)
if not typed:
    print("no prompt was shown; the terminal showed", shown, file=sys.stderr)
sys.exit(status if status >= 0 else 128 - status)
