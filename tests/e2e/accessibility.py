#!/usr/bin/python3
# What a screen reader finds of the running program through the accessibility
# bus (AT-SPI), and pressing its close picture the way a screen reader would.
#
#   accessibility.py PID check MEMO-TEXT-FILE   names, roles and the memo's text
#   accessibility.py PID places X Y             the main window a frame at X,Y (its
#                                               client area, as the X server has it),
#                                               its controls where they show
#   accessibility.py PID about AX AY X Y        with the About window open at AX,AY:
#                                               it and its controls where they show,
#                                               and the main window's still at X,Y
#   accessibility.py PID close                  presses "Cerrar"
#
# Each command waits until what it checks holds: the program's objects come
# onto the bus and change (a window shows, a dialog closes, an object goes
# while it is read) as the program runs, so a command that finds something
# missing or otherwise looks again, from the program down, until a time-out
# long enough for a loaded machine; then it fails with what it last found.
#
# The places checked are the windows' table's (layout/Windows.h), read from
# the JSON that layout-export writes, named by SIGILANO_LAYOUT.
#
# Debian's python3 is named on purpose: pyatspi is installed for it.
import json
import os
import sys
import time

import pyatspi

TIME_OUT = 60


class Mismatch(Exception):
    """What the bus shows is not (yet) what is checked."""


def fail(message):
    raise Mismatch(message)


def find_application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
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


def first(nodes, what):
    if not nodes:
        fail(f"no {what}")
    return nodes[0]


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


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


def window(app, role, name):
    found = [w for w in app if w is not None and w.getRoleName() == role and w.name == name]
    if not found:
        roles = [(w.getRoleName(), w.name) for w in app if w is not None]
        fail(f"no {role} window named {name!r} among {roles}")
    return found[0]


def expect_at(node, what, where):
    # where: (x, y) or (x, y, width, height), desktop coordinates
    got = extents(node)[: len(where)]
    if got != tuple(where):
        fail(f"{what} is reported at {got}, not {tuple(where)}")


MAIN_TITLE = ("Sigilano                       Encriptación de Texto Segura - "
              "[Estandard AES - 256] Criptografía Simétrica")


def layout():
    path = os.environ.get("SIGILANO_LAYOUT")
    if not path:
        sys.exit("accessibility.py: SIGILANO_LAYOUT is not set (see tests/CMakeLists.txt)")
    with open(path, encoding="utf-8") as table:
        return json.load(table)


def placed(form, name, x, y):
    """The control's place in the table, on the desktop with its window at x, y."""
    left, top, width, height = layout()[form]["controls"][name]["place"]
    return (x + left, y + top, width, height)


def main_window_at(app, x, y):
    main = window(app, "frame", MAIN_TITLE)
    expect_at(main, "the main window", (x, y, *layout()["Form1"]["place"][2:]))
    closer = [n for n in walk(main) if n.getRoleName() == "push button" and n.name == "Cerrar"]
    expect_at(first(closer, "close picture in the main window"), "its close picture",
              placed("Form1", "Cerrar", x, y))
    memo = [n for n in walk(main) if n.getRoleName() == "text" and n.name == "Mensaje"]
    expect_at(first(memo, "memo in the main window"), "the memo", placed("Form1", "Texto", x, y))


def places(app, x, y):
    main_window_at(app, x, y)
    print(f"the main window is a frame at {x},{y}, its controls where they show")


def about(app, ax, ay, x, y):
    dialog = window(app, "dialog", "Acerca del programa")
    expect_at(dialog, "the About window", (ax, ay, *layout()["Form2"]["place"][2:]))
    closer = [n for n in walk(dialog) if n.getRoleName() == "push button" and n.name == "Cerrar"]
    expect_at(first(closer, "close picture in the About window"), "the About window's close picture",
              placed("Form2", "Cerrar", ax, ay))
    main_window_at(app, x, y)
    print(f"the About window is a dialog at {ax},{ay}; the main window's controls still at {x},{y}")


def close(app):
    closer = by_name(app, "push button", "Cerrar").queryAction()
    closer.doAction(actions(by_name(app, "push button", "Cerrar")).index("Press"))


COMMANDS = {
    "check": lambda app, args: check(app, args[0]),
    "places": lambda app, args: places(app, int(args[0]), int(args[1])),
    "about": lambda app, args: about(app, *(int(a) for a in args[:4])),
    "close": lambda app, args: close(app),
}


def main():
    pid, command = int(sys.argv[1]), sys.argv[2]
    if command not in COMMANDS:
        print("FAIL: unknown command " + command, file=sys.stderr)
        sys.exit(2)
    deadline = time.monotonic() + TIME_OUT
    while True:
        try:
            COMMANDS[command](find_application(pid), sys.argv[3:])
            return
        except Mismatch as mismatch:
            last = str(mismatch)
        except Exception as error:  # an object gone while it was read, a bus call refused
            last = f"{type(error).__name__}: {error}"
        if time.monotonic() > deadline:
            print(f"FAIL: {last} (after {TIME_OUT} s)", file=sys.stderr)
            sys.exit(1)
        time.sleep(0.2)


main()
