#!/usr/bin/python3
"""Whether some program holds the X pointer grabbed (a window manager's move
holds it until its button is let go): status 0 when it does, 1 when it is
free, 2 when the display cannot be opened. Tries to take the grab itself and
lets it go at once.

With --keyboard, whether the keyboard is held too. A window manager's move
holds both, where a press of a button holds only the pointer, for the
program whose window was pressed: so a move asked for on a press has begun
only once the keyboard is held."""
import ctypes
import sys

x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_uint,
                             ctypes.c_int, ctypes.c_int, ctypes.c_ulong, ctypes.c_ulong,
                             ctypes.c_ulong]
x11.XUngrabPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                              ctypes.c_int, ctypes.c_ulong]
x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

GRAB_SUCCESS, GRAB_MODE_ASYNC, CURRENT_TIME = 0, 1, 0

display = x11.XOpenDisplay(None)
if not display:
    sys.exit(2)
root = x11.XDefaultRootWindow(display)
status = x11.XGrabPointer(display, root, 0, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, 0, 0,
                          CURRENT_TIME)
held = status != GRAB_SUCCESS
if not held:
    x11.XUngrabPointer(display, CURRENT_TIME)
if held and sys.argv[1:] == ["--keyboard"]:
    status = x11.XGrabKeyboard(display, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC, CURRENT_TIME)
    held = status != GRAB_SUCCESS
    if not held:
        x11.XUngrabKeyboard(display, CURRENT_TIME)
x11.XCloseDisplay(display)
sys.exit(0 if held else 1)
