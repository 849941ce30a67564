"""Hiding to the notification area, on a real desktop with a taskbar and a system tray (icewm)."""

import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from desktop import (DesktopTest, OtherDesktop, center, embedder, hover, icon_window, mapped,
                     move_to, open_file_menu, run, screenshot, start_state, tooltip_shown, wait_for,
                     windows, wm_state, x_state)

SKIP = "_NET_WM_STATE_SKIP_TASKBAR"


def desktop_window_manager():
    """This desktop's icewm: the one with this desktop's runtime folder (displays repeat across
    the tests' network namespaces)."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/comm") as f:
                if f.read().strip() != "icewm":
                    continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if ("XDG_RUNTIME_DIR=" + os.environ["XDG_RUNTIME_DIR"]).encode() in environment:
            return int(pid)
    raise AssertionError("this desktop's icewm is not running")


class XEvent(ctypes.Union):
    """Xlib's event, as much of it as is read here: a property's change and a client message."""

    class Property(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong), ("time", ctypes.c_ulong),
                    ("state", ctypes.c_int)]

    class Message(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

    _fields_ = [("type", ctypes.c_int), ("property", Property), ("message", Message),
                ("pad", ctypes.c_long * 24)]


class Hand:
    """A connection of the test's own to the X server: it presses and releases the buttons
    itself (XTest), reads the server's time between its own requests, which the server carries out
    in order, and hears the activation requests sent to the root window."""

    PROPERTY_NOTIFY, CLIENT_MESSAGE = 28, 33

    def __init__(self):
        x = self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xtest = ctypes.cdll.LoadLibrary("libXtst.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XCreateSimpleWindow.restype = ctypes.c_ulong
        x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
            [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                      ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                      ctypes.c_int]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(XEvent)]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.xtest.XTestFakeRelativeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int,
                                                            ctypes.c_int, ctypes.c_ulong]
        self.display = x.XOpenDisplay(None)
        assert self.display, "no X display"
        root = x.XDefaultRootWindow(self.display)
        self.window = x.XCreateSimpleWindow(self.display, root, 0, 0, 1, 1, 0, 0, 0)
        self.clock = x.XInternAtom(self.display, b"QUELT_TEST_CLOCK", 0)
        self.active = x.XInternAtom(self.display, b"_NET_ACTIVE_WINDOW", 0)
        property_change, structure, substructure = 1 << 22, 1 << 17, 1 << 19
        x.XSelectInput(self.display, self.window, property_change)
        x.XSelectInput(self.display, root, structure | substructure)
        self.activations = []  # (window, source, time) of each _NET_ACTIVE_WINDOW request heard
        self.now()

    def close(self):
        self.x.XCloseDisplay(self.display)

    def now(self):
        """The X server's time: that of a change (appending nothing) to a property of our own."""
        self.x.XChangeProperty(self.display, self.window, self.clock, 31, 8, 2, b"", 0)
        times = [e.property.time for e in self.events()
                 if e.type == self.PROPERTY_NOTIFY and e.property.atom == self.clock]
        return times[-1]

    def later_than(self, stamp):
        """The server's time once it has passed stamp (it counts milliseconds)."""
        return wait_for(lambda: (lambda t: t if t > stamp else None)(self.now()),
                        "the X server's clock to move on")

    def events(self):
        """What the server sent up to now (every request sent so far carried out)."""
        self.x.XSync(self.display, 0)
        got = []
        while self.x.XPending(self.display):
            event = XEvent()
            self.x.XNextEvent(self.display, ctypes.byref(event))
            if event.type == self.CLIENT_MESSAGE and event.message.message_type == self.active:
                m = event.message
                self.activations.append((m.window, m.l[0], m.l[1] & 0xFFFFFFFF))
            got.append(event)
        return got

    def button(self, pressed):
        self.xtest.XTestFakeButtonEvent(self.display, 1, int(pressed), 0)

    def nudge(self):
        self.xtest.XTestFakeRelativeMotionEvent(self.display, 1, 0, 0)


def user_time(wid):
    """The window's _NET_WM_USER_TIME, read where _NET_WM_USER_TIME_WINDOW says, else on it."""
    named = re.search(r"window id # (0x[0-9a-f]+)",
                      run("xprop", "-id", str(wid), "_NET_WM_USER_TIME_WINDOW", check=False))
    holder = named.group(1) if named else str(wid)
    found = re.search(r"_NET_WM_USER_TIME\(CARDINAL\) = (\d+)",
                      run("xprop", "-id", holder, "_NET_WM_USER_TIME", check=False))
    return int(found.group(1)) if found else None


def docked_icon():
    icon = icon_window()
    return icon if icon and embedder(icon) else None


class TrayTest(DesktopTest):
    def minimize(self, wid):
        run("xdotool", "windowminimize", str(wid))
        wait_for(lambda: not mapped(wid), "the window to go")
        return wait_for(icon_window, "the icon")

    def click_icon(self, *how):
        move_to(*center(icon_window()), *how)

    def test_minimize_to_the_icon_and_back(self):
        program = self.start()
        wid = program.main_window()
        # Right after start: the window, the icon, and the taskbar button, which a window shown
        # keeps on X11 desktops.
        wait_for(icon_window, "the icon")
        time.sleep(0.3)
        self.assertTrue(mapped(wid))
        self.assertNotIn(SKIP, wm_state(wid))

        for how in (["click", "1"], ["click", "--repeat", "2", "--delay", "80", "1"]):
            self.minimize(wid)
            screenshot("tray-minimized.png")
            self.assertFalse(mapped(wid))

            # A right click, a move and a press (released away from the icon) do nothing.
            self.click_icon("click", "3")
            self.click_icon("mousemove_relative", "1", "1")
            x, y = center(icon_window())
            move_to(x, y, "mousedown", "1")
            time.sleep(0.3)
            move_to(x, y - 200, "mouseup", "1")
            time.sleep(0.3)
            self.assertFalse(mapped(wid))
            self.assertIsNotNone(icon_window())

            # The ticks go on while hidden.
            self.server.command(r"text while you were away\r\n")
            wait_for(lambda: b"while you were away" in program.day_file(), "the line logged")

            self.click_icon(*how)
            wait_for(lambda: mapped(wid), "the window to come back")
            wait_for(lambda: icon_window() is None, "the icon to go")
            wait_for(lambda: SKIP not in wm_state(wid), "the taskbar button to come back")
            self.assert_typing_reaches_the_server("look")
            self.server.command(r"text x\r\n")  # keep the day file's last line distinct

        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(windows("^Quelt client$"), [])

    # The window manager weighs the window's user time at its map, and the time of its activation
    # request, against what the player did last: both are the click's. The program is busy (stopped)
    # while the button is released and the pointer moves on, so that it hears of a later event
    # before it handles the click.
    def test_the_window_comes_back_with_the_clicks_time(self):
        program = self.start()
        wid = program.main_window()
        wait_for(icon_window, "the icon")
        hand = Hand()
        self.addCleanup(hand.close)
        for press_twice in (False, True):
            self.minimize(wid)
            move_to(*center(icon_window()))
            hand.activations.clear()
            os.kill(program.process.pid, signal.SIGSTOP)
            try:
                hand.button(True)
                before = hand.now()
                hand.button(False)
                if press_twice:  # a double click: its second click brings the window forward
                    hand.later_than(hand.now())
                    hand.button(True)
                    hand.button(False)
                released = hand.now()
                hand.later_than(released)
                hand.nudge()
                moved = hand.now()
            finally:
                os.kill(program.process.pid, signal.SIGCONT)
            wait_for(lambda: mapped(wid), "the window to come back")
            shown_at = user_time(wid)
            self.assert_typing_reaches_the_server("look")
            wait_for(lambda: icon_window() is None, "the icon to go")
            hand.events()
            ours = [(source, stamp) for window, source, stamp in hand.activations if window == wid]
            clicks = f"click between {before} and {released}, pointer moved at {moved}"
            with self.subTest("the user time", double=press_twice):
                self.assertIsNotNone(shown_at)
                self.assertTrue(before <= shown_at <= released < moved,
                                f"user time {shown_at}: {clicks}")
            with self.subTest("the activation", double=press_twice):
                self.assertTrue(ours, "no activation request for the window")
                for source, stamp in ours:
                    self.assertEqual(source, 1)
                    self.assertTrue(before <= stamp <= released, f"activation at {stamp}: {clicks}")

    def test_a_click_while_shown_only_removes_the_icon(self):
        program = self.start()
        wid = program.main_window()
        wait_for(icon_window, "the icon")
        screenshot("tray-started.png")
        self.click_icon("click", "1")
        wait_for(lambda: icon_window() is None, "the icon to go")
        time.sleep(0.3)
        self.assertTrue(mapped(wid))
        self.assertNotIn(SKIP, wm_state(wid))

    def test_started_minimized_shows_only_the_icon(self):
        program = self.start("-iconic")
        wait_for(icon_window, "the icon")
        time.sleep(0.5)
        self.assertEqual([w for w in windows("^Quelt Client 0.1$") if mapped(w)], [])
        # The tip: hovering over the icon shows it.
        hover(*center(icon_window()))
        wait_for(tooltip_shown, "the icon's tip")
        screenshot("tray-tip.png")

        self.click_icon("click", "1")
        wid = program.main_window()
        wait_for(lambda: mapped(wid), "the window")
        wait_for(lambda: icon_window() is None, "the icon to go")
        self.assertNotIn(SKIP, wm_state(wid))
        self.assert_typing_reaches_the_server("look")

    def test_without_a_tray_a_minimized_start_is_iconic_and_comes_back(self):
        with OtherDesktop("twm"):  # a window manager with no notification area
            program = self.start("-iconic")
            wid = program.main_window(shown=False)
            wait_for(lambda: x_state(wid) == "Iconic", "the window iconic on the X server")
            # Mapped once, asking to start iconic, rather than mapped normal and then iconified.
            self.assertEqual(start_state(wid), "Iconic")
            self.assertIsNone(icon_window())
            run("xdotool", "windowmap", "--sync", str(wid))  # as twm's icon manager does
            wait_for(lambda: x_state(wid) == "Normal", "the window back")
            # Minimized again, it stays within reach: iconic, not hidden.
            run("xdotool", "windowminimize", str(wid))
            wait_for(lambda: x_state(wid) == "Iconic", "an ordinary minimize")
            program.stop()

    def test_a_tray_that_restarts_while_hidden_gets_the_icon_back(self):
        program = self.start()
        wid = program.main_window()
        wait_for(icon_window, "the icon")
        self.minimize(wid)
        first = embedder(wait_for(docked_icon, "the icon docked"))
        # The desktop's icewm, and its tray with it, ends as in a crash, and a new one starts.
        os.kill(desktop_window_manager(), signal.SIGKILL)
        wait_for(lambda: docked_icon() is None, "the icon out of the old tray")
        subprocess.Popen(["icewm"], env=dict(os.environ, HOME=os.environ["XDG_RUNTIME_DIR"]),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: docked_icon() and embedder(docked_icon()) != first,
                 "the icon docked in the new tray", timeout=15)
        screenshot("tray-restarted.png")
        self.click_icon("click", "1")
        wait_for(lambda: mapped(wid), "the window back")
        self.assert_typing_reaches_the_server("look")

    def test_a_tray_gone_for_good_while_hidden_leaves_an_ordinary_minimized_window(self):
        home = tempfile.mkdtemp(prefix="quelt-icewm-")
        self.addCleanup(shutil.rmtree, home, ignore_errors=True)
        with OtherDesktop("env", "HOME=" + home, "icewm") as desktop:
            program = self.start()
            wid = program.main_window()
            wait_for(icon_window, "the icon")
            self.minimize(wid)
            # icewm, and its tray with it, ends; twm, with no notification area, takes over.
            desktop.manager.kill()
            twm = subprocess.Popen(["twm"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(twm.wait)
            self.addCleanup(twm.kill)
            wait_for(lambda: x_state(wid) == "Iconic", "the window iconic on the X server",
                     timeout=20)
            self.assertFalse(mapped(wid))
            run("xdotool", "windowmap", "--sync", str(wid))  # as twm's icon manager does
            wait_for(lambda: x_state(wid) == "Normal" and mapped(wid), "the window back")
            # A tray again: the next minimize hides into the icon, and a click brings the window
            # back as a normal one.
            twm.kill()
            twm.wait()
            icewm = subprocess.Popen(["icewm"], env=dict(os.environ, HOME=home),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.addCleanup(icewm.wait)
            self.addCleanup(icewm.kill)
            wait_for(docked_icon, "the icon docked in the new tray", timeout=15)
            self.minimize(wid)
            wait_for(docked_icon, "the icon docked")
            self.click_icon("click", "1")
            wait_for(lambda: mapped(wid) and x_state(wid) == "Normal", "the window back (2)")
            self.assertEqual(start_state(wid), "Normal")
            program.stop()

    def test_ending_the_program_removes_the_icon(self):
        program = self.start()
        wid = program.main_window()
        wait_for(icon_window, "the icon")
        run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        run("xdotool", "key", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertIsNone(icon_window())


if __name__ == "__main__":
    unittest.main(verbosity=2)
