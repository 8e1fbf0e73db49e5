#!/usr/bin/python3
# What a screen reader finds of the running program through the accessibility
# bus (AT-SPI), and pressing its close picture the way a screen reader would.
#
#   accessibility.py PID check MEMO-TEXT-FILE   names, roles and the memo's text
#   accessibility.py PID close                  presses "Cerrar"
#
# Debian's python3 is named on purpose: pyatspi is installed for it.
import sys
import time

import pyatspi

deadline = time.monotonic() + 20


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def find_application(pid):
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        time.sleep(0.1)
    fail("the program does not show on the accessibility bus")


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def by_name(app, role, name):
    # The main window's controls; the About window is hidden and has its own.
    found = [n for n in walk(app) if n.getRoleName() == role and n.name == name]
    if not found:
        fail(f"no {role} named {name!r}")
    return found[0]


def check(app, memo_file):
    nodes = list(walk(app))
    for node in nodes:
        states = node.getState()
        if states.contains(pyatspi.STATE_FOCUSABLE) and states.contains(pyatspi.STATE_SHOWING):
            if not node.name:
                fail(f"a focusable {node.getRoleName()} has no name")
    for name in ("Cerrar", "Minimizar"):
        if "Press" not in actions(by_name(app, "push button", name)):
            fail(f"{name} cannot be pressed")
    by_name(app, "password text", "Password")
    memo = by_name(app, "text", "Mensaje")
    with open(memo_file, encoding="utf-8") as f:
        expected = f.read()
    text = memo.queryText()
    shown = text.getText(0, text.characterCount)
    if shown != expected:
        fail(f"the memo reads {shown!r}, not {expected!r}")
    pictures = [n for n in nodes if n.getRoleName() == "image"]
    if not pictures or any(n.name or n.description != "Imagen decorativa" for n in pictures):
        fail("a picture is neither a named button nor marked decorative")
    print(f"accessible: {len(nodes)} objects, named buttons Cerrar and Minimizar, "
          f"{len(pictures)} decorative pictures, the memo reads the letter")


def close(app):
    closer = by_name(app, "push button", "Cerrar").queryAction()
    closer.doAction(actions(by_name(app, "push button", "Cerrar")).index("Press"))


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    app = find_application(pid)
    if command == "check":
        check(app, sys.argv[3])
    elif command == "close":
        close(app)
    else:
        fail("unknown command " + command)


main()
