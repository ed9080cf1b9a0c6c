#!/usr/bin/python3
"""Closes an X window as a window manager's close button does.

  x-close-window.py WINDOW

sends the window (its id, decimal or 0x hex) the WM_DELETE_WINDOW message of
its WM_PROTOCOLS, the request the window manager passes on when its close
button is pressed: the program decides what happens, as it does for the
player's close. (xdotool's windowclose destroys the window and windowkill
kills its client: neither asks the program, and Xvfb runs no window manager
that `wmctrl -c` could ask.) Through the X library itself, so that nothing
but libX11 is needed. Fails when the window does not take the message.
"""
import ctypes
import ctypes.util
import sys


class XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    # The library reads a whole event: 24 longs.
    _fields_ = [("xclient", XClientMessageEvent), ("pad", ctypes.c_long * 24)]


CLIENT_MESSAGE = 33
NO_EVENT_MASK = 0


def close(window_id):
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetWMProtocols.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                  ctypes.POINTER(ctypes.c_int)]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(XEvent)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        print("x-close-window: no X display", file=sys.stderr)
        return 1
    protocols = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    delete = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    listed = ctypes.POINTER(ctypes.c_ulong)()
    count = ctypes.c_int(0)
    taken = False
    if x.XGetWMProtocols(display, window_id, ctypes.byref(listed), ctypes.byref(count)):
        taken = any(listed[i] == delete for i in range(count.value))
        x.XFree(listed)
    if not taken:
        print(f"x-close-window: window {window_id:#x} does not take WM_DELETE_WINDOW", file=sys.stderr)
        x.XCloseDisplay(display)
        return 1
    event = XEvent()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window_id
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data[0] = delete
    event.xclient.data[1] = 0  # CurrentTime
    sent = x.XSendEvent(display, window_id, 0, NO_EVENT_MASK, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)
    return 0 if sent else 1


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(__doc__)
        sys.exit(2)
    sys.exit(close(int(sys.argv[1], 0)))
