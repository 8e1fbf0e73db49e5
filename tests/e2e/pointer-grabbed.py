#!/usr/bin/python3
"""Whether some program holds the X pointer grabbed (a window manager's move
holds it until its button is let go): status 0 when it does, 1 when it is
free, 2 when the display cannot be opened. Tries to take the grab itself and
lets it go at once, so it is only for moments when nobody should be taking
one.

With --watch WINDOW SECONDS, watches instead of trying: prints "watching"
once it listens to WINDOW's focus changes, then "held" and status 0 as soon
as the keyboard is grabbed away from WINDOW (which must have the focus),
status 1 if that does not happen within SECONDS. A window manager's move
holds the keyboard as well as the pointer, where the press of a button holds
only the pointer, for the program whose window was pressed: so a move asked
for on a press has begun once the keyboard is held. Watching takes no grab:
a window manager whose grab meets another client's gives the move up."""
import ctypes
import select
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                             ctypes.c_ulong]
x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XPending.argtypes = [ctypes.c_void_p]
x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

GRAB_SUCCESS, GRAB_MODE_ASYNC, CURRENT_TIME = 0, 1, 0
FOCUS_OUT, NOTIFY_GRAB, FOCUS_CHANGE_MASK = 10, 1, 1 << 21


class FocusChange(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("mode", ctypes.c_int), ("detail", ctypes.c_int)]


class Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("focus", FocusChange), ("pad", ctypes.c_long * 24)]


def watch(display, window, seconds):
    x11.XSelectInput(display, window, FOCUS_CHANGE_MASK)
    x11.XSync(display, 0)
    print("watching", flush=True)
    end = time.monotonic() + seconds
    event = Event()
    while True:
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == FOCUS_OUT and event.focus.mode == NOTIFY_GRAB:
                print("held", flush=True)
                return True
        left = end - time.monotonic()
        if left <= 0:
            return False
        select.select([x11.XConnectionNumber(display)], [], [], left)


def pointer_held(display):
    root = x11.XDefaultRootWindow(display)
    status = x11.XGrabPointer(display, root, 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0,
                              CURRENT_TIME)
    if status == GRAB_SUCCESS:
        x11.XUngrabPointer(display, CURRENT_TIME)
    return status != GRAB_SUCCESS


display = x11.XOpenDisplay(None)
if not display:
    sys.exit(2)
if sys.argv[1:2] == ["--watch"]:
    held = watch(display, int(sys.argv[2], 0), float(sys.argv[3]))
else:
    held = pointer_held(display)
x11.XCloseDisplay(display)
sys.exit(0 if held else 1)
