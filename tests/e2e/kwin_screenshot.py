#!/usr/bin/python3
"""Saves what KWin shows on its screen as a PNG file, through KWin's screenshot service on the
session bus (which hands the picture over a pipe). Usage: kwin_screenshot.py FILE. Run with the
system's Python, which has GLib's bindings; KWin must allow the caller (for the tests:
KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 in its environment)."""

import os
import subprocess
import sys
import threading

from gi.repository import Gio, GLib

read, write = os.pipe()
chunks = []
reader = threading.Thread(target=lambda: chunks.extend(iter(lambda: os.read(read, 1 << 16), b"")),
                          daemon=True)  # a reply that never comes leaves no thread to wait on
reader.start()
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
fds = Gio.UnixFDList.new()
fds.append(write)
os.close(write)
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureScreen",
    GLib.Variant("(sa{sv}h)", ("Virtual-0", {}, 0)), GLib.VariantType("(a{sv})"),
    Gio.DBusCallFlags.NONE, 10000, fds, None)
fds = None  # the pipe's write end closes with it, and the reader sees its end
reader.join(10)
info = reply.unpack()[0]
width, height, stride = info["width"], info["height"], info["stride"]
data = b"".join(chunks)
rows = b"".join(data[y * stride:y * stride + width * 4] for y in range(height))
# QImage's 32-bit formats lie in memory as blue, green, red and alpha on this machine.
subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", sys.argv[1]],
               input=rows, check=True)
