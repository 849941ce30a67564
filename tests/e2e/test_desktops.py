"""The notification-area icon on the desktops players run, each on an X server of its own with
its window manager and its panel as the distribution ships them: the icon must be on the screen
at a size one can click, the window must be one the window manager will minimize, minimizing must
hide it into the icon, and a click must bring it back with the focus in the input line."""

import glob
import json
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from desktop import (ARTIFACTS, DesktopTest, OtherDesktop, embedder, geometry, mapped, move_to,
                     outer_geometry, run, screenshot, tray_manager, wait_for, weston_xwayland,
                     windows, wm_state, x_state)

ICON_FIELD = "#000080"  # the icon picture's main colour
HERE = os.path.dirname(os.path.abspath(__file__))
WATCHER = os.path.join(HERE, "status_notifier_watcher.py")
KWIN_SCREENSHOT = os.path.join(HERE, "kwin_screenshot.py")
TRAYER = ["trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
          "24", "--SetDockType", "true", "--SetPartialStrut", "true"]

# An Xfce panel along the top with only its window list and, right after it, its tray.
XFCE_TASKLIST_BEFORE_TRAY = """<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="26"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
"""


def embedded_icon():
    """The icon's window once a tray embedded it and shows it."""
    for wid in windows("^Quelt client$"):
        if mapped(wid) and embedder(wid):
            return wid
    return None


def drawn_icon(shot=None):
    """Where the icon's picture is on the screen at a size a hand can click (16 pixels or more
    each way): x, y, width and height of the largest patch of its navy field in a screenshot
    taken while the main window, whose title bar shows the same picture, is hidden. Some trays
    show the icon's own window, others a copy they draw; a task list's 14-pixel icon is smaller."""
    shot = shot or screenshot("desktop-hidden.png")
    found = run("convert", shot, "-fuzz", "15%", "-fill", "black", "+opaque", ICON_FIELD, "-fill",
                "white", "-opaque", ICON_FIELD, "-define", "connected-components:verbose=true",
                "-connected-components", "8", "null:")
    patches = [tuple(int(v) for v in m.groups()) for m in re.finditer(
        r"^\s*\d+: (\d+)x(\d+)\+(\d+)\+(\d+) \S+ \d+ srgb\(255,255,255\)", found, re.M)]
    if not patches:
        return None
    w, h, x, y = max(patches, key=lambda p: p[0] * p[1])
    return (x, y, w, h) if min(w, h) >= 16 else None


def settled(locate):
    """Where locate finds the icon, once it stays there: a tray may move and size a new icon
    about while it lays it out, and a hand clicks where the icon rests."""
    def place():
        first = locate()
        time.sleep(0.3)
        return first if first and locate() == first else None
    return place


def docked_place():
    """The icon's window's place on the screen, while a tray shows it."""
    icon = embedded_icon()
    return geometry(icon) if icon else None


def xwayland_display(compositor):
    """The X display the compositor (a process id) offers through Xwayland, or None: the one its
    Xwayland serves, or the one it listens on itself for the first X11 program, before which
    KWin 6 starts no Xwayland."""
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().split(b"\0")
        except (OSError, ValueError, IndexError):
            continue
        if parent == compositor and command[0].endswith(b"Xwayland"):
            found = [a for a in command if re.fullmatch(rb":\d+", a)]
            if found:
                return found[0].decode()
    try:
        sockets = {os.readlink(f"/proc/{compositor}/fd/{fd}")
                   for fd in os.listdir(f"/proc/{compositor}/fd")}
        with open("/proc/net/unix") as f:
            for line in f.read().splitlines()[1:]:
                fields = line.split()
                if (len(fields) == 8 and f"socket:[{fields[6]}]" in sockets and
                        re.fullmatch(r"@?/tmp/\.X11-unix/X\d+", fields[7])):
                    return ":" + fields[7].rsplit("X", 1)[1]
    except OSError:
        pass
    return None


def shell_eval(shell, script):
    """What script gives inside a JavaScript shell (its D-Bus name and interface, as GNOME
    Shell's and Cinnamon's Eval are named), or None when it cannot say."""
    out = run("gdbus", "call", "--session", "--dest", shell, "--object-path",
              "/" + shell.replace(".", "/"), "--method", shell + ".Eval", script, check=False)
    found = re.match(r"\(true, '(.*)'\)", out.strip())
    return json.loads(found.group(1)) if found and found.group(1) else None


# Cinnamon has started once its applets have loaded (it makes its accessibility handler then)
# and, when one failed (printers, without a print service), once its notification of that,
# 3 s later, has made the notifications applet appear in the panel, moving the tray beside it.
CINNAMON_STARTED = """(() => {
    const main = imports.ui.main;
    if (!main.a11yHandler) return false;
    return !main.xlet_startup_error || imports.ui.appletManager
        .getRunningInstancesForUuid("notifications@cinnamon.org")
        .every(applet => applet.notifications.length > 0);
})()"""


# Mutter 48 gives an X window no ICCCM state: its minimize is _NET_WM_STATE_HIDDEN on a window
# it keeps mapped, and the program's hide leaves the window unmapped, with no state.
def withdrawn(wid):
    """The window hidden by the program, not minimized by the window manager."""
    return not mapped(wid) and x_state(wid) in ("Withdrawn", None)


def minimized_in_place(wid):
    """The window minimized by the window manager, not hidden by the program."""
    state = x_state(wid)
    return state == "Iconic" or (state is None and mapped(wid) and
                                 "_NET_WM_STATE_HIDDEN" in wm_state(wid))


def allowed_actions(wid):
    return run("xprop", "-id", str(wid), "_NET_WM_ALLOWED_ACTIONS", check=False)


def active(wid):
    """Whether the window manager says the window is the active one."""
    found = re.search(r"window id # (0x[0-9a-f]+)", run("xprop", "-root", "_NET_ACTIVE_WINDOW"))
    return bool(found) and int(found.group(1), 16) == wid


class PrivateSession(DesktopTest):
    """A test with a desktop session of its own: a home that keeps the session's settings, the
    processes it started (each ended with whatever it started, Xwayland among them) and the
    environment it set, all undone at the test's end, whose time is printed."""

    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="quelt-home-")
        self.processes = []
        self.own = dict(os.environ)
        self.started = time.monotonic()
        for old in glob.glob(self.log_path("*")):
            os.remove(old)  # an earlier run's

    def tearDown(self):
        if self.program:
            self.program.stop()
            self.program = None
        self.stop_processes()
        os.environ.clear()
        os.environ.update(self.own)
        shutil.rmtree(self.home, ignore_errors=True)
        super().tearDown()
        print(f"  {self.id().split('.')[-1]}: {time.monotonic() - self.started:.1f} s", flush=True)

    def stop_processes(self):
        while self.processes:
            process = self.processes.pop()
            try:
                os.killpg(process.pid, signal.SIGKILL)  # with whatever it started
            except ProcessLookupError:
                pass  # the test ended it
            process.wait()
            if process.stdout:
                process.stdout.close()  # a bus's address

    def session_environment(self):
        """The folders a desktop session sets, all in the test's home."""
        home = self.home
        os.makedirs(home + "/run", mode=0o700, exist_ok=True)
        return dict(HOME=home, XDG_RUNTIME_DIR=home + "/run", XDG_CONFIG_HOME=home + "/config",
                    XDG_DATA_HOME=home + "/data", XDG_CACHE_HOME=home + "/cache")

    def join_session(self):
        """Makes the test's environment a compositor's session of its own: the home's folders, a
        session bus, and no X display until the compositor offers one."""
        os.environ.update(self.session_environment())
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus("--session")
        os.environ.pop("DISPLAY", None)

    def launch(self, *command, env=None, **environment):
        """Starts a process of the session, in os.environ or env, with environment added; what it
        prints goes to its log (see log())."""
        os.makedirs(ARTIFACTS, exist_ok=True)
        with open(self.log_path(command[0]), "ab") as out:
            process = subprocess.Popen(list(command), env=dict(env or os.environ, **environment),
                                       start_new_session=True, stdout=out,
                                       stderr=subprocess.STDOUT)
        self.processes.append(process)
        return process

    def log_path(self, program):
        test = self.id().split(".")[-1]
        return os.path.join(ARTIFACTS, f"{test}-{os.path.basename(program)}.log")

    def log(self, program, lines=30):
        """The end of what a program the test launched printed, to say why a desktop failed."""
        try:
            with open(self.log_path(program), errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except FileNotFoundError:
            return ""

    def bus(self, *arguments, env=None):
        """Starts a D-Bus daemon; its address."""
        process = subprocess.Popen(["dbus-daemon", "--nofork", "--print-address=1", *arguments],
                                   env=env, start_new_session=True, stdout=subprocess.PIPE,
                                   text=True)
        self.processes.append(process)
        return process.stdout.readline().strip()


class DesktopSession(PrivateSession):
    """A test on an X desktop of its own; see desktop()."""

    def desktop(self, window_manager, panel, environment=None, xembed=True):
        """Runs the rest of the with block on a new X server with this window manager and panel,
        which share a session bus of their own (panels start their applets through it, on the
        bus's display, and the program runs on it too) and keep their settings in a home of the
        test's; environment adds what the desktop's session would set. Without a panel the
        window manager is the panel too, or, without xembed, there is no XEmbed tray."""
        for command in (window_manager, panel or window_manager):
            self.assertTrue(shutil.which(command[0]), command[0] + ": run scripts/setup.sh")
        test = self

        class Desktop(OtherDesktop):
            def __enter__(self):
                super().__enter__()
                try:
                    return self.start()
                except BaseException:
                    self.__exit__()
                    raise

            def start(self):
                # An X session says what it is, as a display manager sets it (Cinnamon 6.4
                # brings up no notification area without it).
                test.environment = dict(os.environ, **test.session_environment(),
                                        LIBGL_ALWAYS_SOFTWARE="1", XDG_SESSION_TYPE="x11")
                test.environment.update(environment or {})
                address = test.bus("--session", env=test.environment)
                test.environment["DBUS_SESSION_BUS_ADDRESS"] = address
                os.environ["DBUS_SESSION_BUS_ADDRESS"] = address  # put back by tearDown
                shell = test.launch(*window_manager, env=test.environment)
                if panel:
                    time.sleep(0.5)  # it takes the root window's redirect before any client maps
                    test.notification_area(panel)
                elif xembed:  # a shell that is window manager and panel in one (Cinnamon)
                    test.notification_area(window_manager, shell)
                else:
                    time.sleep(0.5)
                return self

            def __exit__(self, *exc):
                if test.program:
                    test.program.stop()
                    test.program = None
                test.stop_processes()
                super().__exit__(*exc)

        return Desktop()

    def notification_area(self, panel, process=None):
        """Waits for the panel's notification area, starting the panel (or starting it again, if
        process has ended) as a desktop session does when one ends before its tray is up:
        trayer, now and then, racing the window manager."""
        process = [process or self.launch(*panel, env=self.environment)]

        def tray():
            if not tray_manager() and process[0].poll() is not None:
                print(f"  {panel[0]} ended (exit code {process[0].returncode}); started again",
                      flush=True)
                process[0] = self.launch(*panel, env=self.environment)
            return tray_manager()

        try:
            wait_for(tray, panel[0] + "'s notification area", timeout=60)
        except AssertionError as timeout:
            raise AssertionError(f"{timeout}; {panel[0]} printed, last:\n{self.log(panel[0])}")

    def hide_and_bring_back_twice(self, name, button=None, key=None, menu=None, drawn=True):
        """As a player's hands do it: minimize with the title bar's button, clicked where the
        window manager draws it (button: its centre, from the frame's top right corner), with
        the desktop's minimize key, and with the window menu's Minimize (menu: where the item
        shows once Alt+Space opened the menu, from the frame's top left corner), each twice in a
        row; bring the window back with a click on the icon where the tray draws it, then with a
        double click, each twice in a row. The window must come back shown and active, with the
        keyboard in the input line, and the second click's events must leave it so."""
        program = self.start()
        wid = program.main_window()
        wait_for(embedded_icon, "the icon docked", timeout=20)
        screenshot(f"desktop-{name}.png")
        ways = [way for way, given in (("button", button), ("key", key), ("menu", menu)) if given]
        minimizes = [way for way in ways for _ in (1, 2)]
        if len(minimizes) < 4:
            minimizes *= 2
        restores = ["click", "click", "double click", "double click", "click", "double click"]
        for round, (minimize, restore) in enumerate(zip(minimizes, restores), 1):
            said = f"({round}: {minimize}, {restore})"
            wait_for(lambda: active(wid), f"the window active {said}")
            # Shown, the window keeps its taskbar button beside the icon.
            self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", wm_state(wid))
            if minimize == "button":
                x, y, w, _ = wait_for(lambda: outer_geometry(wid)[0], f"the frame {said}")
                move_to(x + w - button[0], y + button[1], "click", "1")
            elif minimize == "menu":
                x, y, _, _ = wait_for(lambda: outer_geometry(wid)[0], f"the frame {said}")
                run("xdotool", "key", "alt+space")
                time.sleep(0.5)  # the menu drawn
                move_to(x + menu[0], y + menu[1], "click", "1")
            else:
                run("xdotool", "key", key)
            wait_for(lambda: not mapped(wid), f"the window hidden {said}")
            x, y, w, h = wait_for(settled(drawn_icon if drawn else docked_place),
                                  f"the icon on the screen {said}")
            clicks = ["click", "1"] if restore == "click" else ["click", "--repeat", "2",
                                                                 "--delay", "80", "1"]
            move_to(x + w // 2, y + h // 2, *clicks)
            wait_for(lambda: mapped(wid) and active(wid), f"the window back and active {said}")
            wait_for(lambda: embedded_icon() is None, f"the icon gone {said}")
            time.sleep(0.5)  # whatever the clicks left behind has come and gone
            self.assertTrue(mapped(wid) and active(wid), f"the window lost again {said}")
            self.assert_typing_reaches_the_server(f"look {round}")


# Where each window manager draws the minimize button with Debian's default theme (its centre,
# from the frame's top right corner), and the desktop's own minimize key where it has one:
# Openbox and Cinnamon have none by default, and mutter draws only a close button.
class DesktopsTest(DesktopSession):
    def test_xfce(self):
        with self.desktop(["xfwm4"], ["xfce4-panel"]):
            self.hide_and_bring_back_twice("xfce", button=(61, 15), key="alt+F9", menu=(64, 70))

    # The window list right before the tray, with no gap that takes up the change: the window's
    # taskbar button, coming back, pushes the icon to the right. A double click's second click
    # must still land on the icon, not on the new button (which would minimize the window again).
    def test_xfce_window_list_before_the_tray(self):
        config = os.path.join(self.home, "config/xfce4/xfconf/xfce-perchannel-xml")
        os.makedirs(config)
        with open(os.path.join(config, "xfce4-panel.xml"), "w") as f:
            f.write(XFCE_TASKLIST_BEFORE_TRAY)
        with self.desktop(["xfwm4"], ["xfce4-panel"]):
            program = self.start()
            wid = program.main_window()
            wait_for(embedded_icon, "the icon docked", timeout=20)
            for round in range(1, 4):
                wait_for(lambda: active(wid), f"the window active ({round})")
                run("xdotool", "key", "alt+F9")
                wait_for(lambda: not mapped(wid), f"the window hidden ({round})")
                x, y, w, h = wait_for(settled(drawn_icon), f"the icon on the screen ({round})")
                move_to(x + w // 2, y + h // 2, "click", "--repeat", "2", "--delay", "200", "1")
                wait_for(lambda: mapped(wid) and active(wid), f"the window back ({round})")
                wait_for(lambda: embedded_icon() is None, f"the icon gone ({round})")
                # Its button is back, and the panel has laid itself out anew.
                wait_for(lambda: "_NET_WM_STATE_SKIP_TASKBAR" not in wm_state(wid),
                         f"the taskbar button back ({round})")
                time.sleep(0.5)
                screenshot(f"desktop-xfce-tasklist-{round}.png")
                self.assertTrue(mapped(wid) and active(wid), f"the window lost again ({round})")
                self.assert_typing_reaches_the_server(f"look {round}")

    def test_mate(self):
        with self.desktop(["marco"], ["mate-panel"]):
            self.hide_and_bring_back_twice("mate", button=(52, 11), key="alt+F9", menu=(62, 39))

    def test_lxqt(self):
        # LXQt's session finds its defaults (the panel's plugins, the theme) under /usr/share.
        with self.desktop(["openbox"], ["lxqt-panel"], {"XDG_CONFIG_DIRS": "/etc/xdg:/usr/share"}):
            self.hide_and_bring_back_twice("lxqt", button=(43, 10))

    def test_trayer_on_openbox(self):
        with self.desktop(["openbox"], TRAYER):
            self.hide_and_bring_back_twice("trayer", button=(43, 10))

    def test_icewm(self):
        with self.desktop(["icewm"], None):
            self.hide_and_bring_back_twice("icewm", button=(63, 12), key="alt+F9")

    # The program starts once the panel is laid out: a click aimed at the icon's place while an
    # applet appears beside it hits that applet and opens its menu.
    def test_cinnamon(self):
        with self.desktop(["cinnamon", "--replace"], None):
            wait_for(lambda: shell_eval("org.Cinnamon", CINNAMON_STARTED), "Cinnamon started",
                     timeout=60)
            self.hide_and_bring_back_twice("cinnamon", button=(86, 18))

    # mutter's compositor does not show what the icon draws inside trayer (it does show a GTK
    # icon's), so the icon is found by its window there.
    def test_trayer_on_mutter(self):
        with self.desktop(["mutter", "--x11", "--replace", "--sm-disable"], TRAYER):
            self.hide_and_bring_back_twice("mutter", key="super+h", drawn=False)


class KWinTest(PrivateSession):
    """KWin on Wayland (virtual, headless, with Xwayland) and waybar's tray, a StatusNotifierItem
    host: the program runs through Xwayland, its icon is an item, what KWin shows is read back
    through its screenshot service, and a click on the icon is the host's activation of it."""

    def setUp(self):
        super().setUp()
        self.assertTrue(shutil.which("kwin_wayland") and shutil.which("waybar"),
                        "kwin_wayland, waybar: run scripts/setup.sh")

    def session(self):
        home = self.home
        self.join_session()
        # Debian's kwin_wayland carries a file capability that a sandbox may refuse at exec.
        kwin = shutil.copy(shutil.which("kwin_wayland"), home + "/kwin_wayland")
        compositor = self.launch(kwin, "--virtual", "--xwayland", "--socket", "quelt-kwin",
                                 "--width", "1280", "--height", "800",
                                 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS="1")
        os.environ.update(DISPLAY=wait_for(lambda: xwayland_display(compositor.pid), "Xwayland"),
                          WAYLAND_DISPLAY="quelt-kwin", XDG_SESSION_TYPE="wayland")
        os.makedirs(home + "/config/waybar")
        with open(home + "/config/waybar/config", "w") as f:
            f.write('{"layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],'
                    ' "tray": {"icon-size": 22}}')
        self.waybar = self.launch("waybar")
        wait_for(lambda: "true" in self.watcher("IsStatusNotifierHostRegistered"), "waybar's tray")

    def watcher(self, name):
        return run("gdbus", "call", "--session", "--dest", "org.kde.StatusNotifierWatcher",
                   "--object-path", "/StatusNotifierWatcher", "--method",
                   "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierWatcher", name,
                   check=False)

    def shown_icon(self):
        """Where KWin shows the icon, read from its screenshot. KWin 6 offers screenshots only
        when it composites with OpenGL, which a machine without a GPU's render node leaves it
        without: there the icon is the picture the item hands its host (waybar) to draw, at a
        size a hand can click, and the place is the item's own."""
        if "CaptureScreen" in run("gdbus", "introspect", "--session", "--dest", "org.kde.KWin",
                                  "--object-path", "/org/kde/KWin/ScreenShot2", check=False):
            shot = os.path.join(ARTIFACTS, "desktop-kwin.png")
            os.makedirs(ARTIFACTS, exist_ok=True)
            subprocess.run(["/usr/bin/python3", KWIN_SCREENSHOT, shot], check=True, timeout=30)
            return drawn_icon(shot)
        items = self.items()
        if len(items) != 1:
            return None
        service, _, path = items[0].partition("/")
        pixmaps = run("gdbus", "call", "--session", "--dest", service, "--object-path",
                      "/" + (path or "StatusNotifierItem"), "--method",
                      "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem",
                      "IconPixmap", check=False)
        sizes = [(int(w), int(h)) for w, h in re.findall(r"\((\d+), (\d+), \[", pixmaps)]
        big = [size for size in sizes if min(size) >= 16]
        return (0, 0, *max(big)) if big else None

    def items(self):
        return re.findall(r"'([^']+)'", self.watcher("RegisteredStatusNotifierItems"))

    def owner(self, item):
        """The process that serves an item."""
        out = run("gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                  "/org/freedesktop/DBus", "--method",
                  "org.freedesktop.DBus.GetConnectionUnixProcessID", item.split("/")[0])
        return int(re.search(r"uint32 (\d+)", out).group(1))

    def activate(self, x=10, y=10):
        """As waybar does at a click on the icon at x, y: the item's Activate."""
        found = re.search(r"'([^']+)'", self.watcher("RegisteredStatusNotifierItems"))
        service, _, path = found.group(1).partition("/")
        run("gdbus", "call", "--session", "--dest", service, "--object-path",
            "/" + (path or "StatusNotifierItem"), "--method", "org.kde.StatusNotifierItem.Activate",
            str(x), str(y))

    def test_kwin_with_waybar(self):
        self.session()
        program = self.start()
        wid = program.main_window()  # through Xwayland
        wait_for(lambda: hex(wid) in run("xprop", "-root", "_NET_ACTIVE_WINDOW"),
                 "the window active")
        for round in (1, 2):
            self.assertIn("_NET_WM_ACTION_MINIMIZE", allowed_actions(wid))
            run("xdotool", "windowminimize", str(wid))
            wait_for(lambda: not mapped(wid), f"the window hidden ({round})")
            wait_for(self.shown_icon, f"the icon on the screen ({round})")
            if round == 2:
                # The panel ends while the window is hidden in its tray, as in a crash, and
                # starts again: the icon comes back into the new one.
                os.killpg(self.waybar.pid, signal.SIGKILL)
                self.waybar.wait()
                wait_for(lambda: not self.items(), "the icon gone with the old tray")
                self.waybar = self.launch("waybar")
                wait_for(self.shown_icon, "the icon in the new tray")
            self.activate()
            wait_for(lambda: mapped(wid), f"the window back ({round})")
            wait_for(lambda: str(hex(wid)) in run("xprop", "-root", "_NET_ACTIVE_WINDOW"),
                     f"the window active ({round})")
            self.assert_typing_reaches_the_server(f"look {round}")


    # Plasma's proxy owns the X11 notification area on Xwayland and shows each icon docked in
    # it as an item of Plasma's own tray, which waybar stands in for here; a click there must
    # bring the window back as on every other desktop.
    def test_kwin_with_plasmas_notification_area_proxy(self):
        self.assertTrue(shutil.which("xembedsniproxy"), "xembedsniproxy: run scripts/setup.sh")
        self.session()
        self.launch("xembedsniproxy")
        wait_for(tray_manager, "the proxy's notification area")
        program = self.start()
        wid = program.main_window()
        wait_for(lambda: self.items(), "the icon as an item")
        for round in (1, 2):
            run("xdotool", "windowminimize", str(wid))
            wait_for(lambda: not mapped(wid), f"the window hidden ({round})")
            x, y, w, h = wait_for(self.shown_icon, f"the icon on the screen ({round})")
            # The program's own item, not one the proxy made of an icon docked in it.
            self.assertEqual(len(self.items()), 1)
            self.assertEqual(self.owner(self.items()[0]), program.process.pid)
            self.assertIsNone(embedded_icon())
            self.activate(x + w // 2, y + h // 2)  # where the click was
            wait_for(lambda: mapped(wid), f"the window back ({round})")
            wait_for(lambda: hex(wid) in run("xprop", "-root", "_NET_ACTIVE_WINDOW"),
                     f"the window active ({round})")
            self.assert_typing_reaches_the_server(f"look {round}")


class StatusNotifierTest(DesktopSession):
    """A desktop whose tray hosts StatusNotifierItems and has no XEmbed tray (as waybar on KWin,
    seen from Xwayland), with a scripted watcher for the host."""

    def setUp(self):
        super().setUp()
        self.unread = {}  # what each watcher wrote past the line last read

    def watcher(self):
        process = subprocess.Popen(["/usr/bin/python3", WATCHER], env=self.environment,
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                   start_new_session=True)
        self.processes.append(process)
        self.assertEqual(self.said(process), "watching")
        return process

    def said(self, process, timeout=10):
        """The watcher's next line. Its output is read as it comes rather than through Python's
        buffered reader, which would take in two lines written at once (as on a restart, where
        the item registers at once) and leave nothing for the wait on the second."""
        buffer = self.unread.get(process.pid, b"")
        deadline = time.monotonic() + timeout
        while b"\n" not in buffer:
            ready, _, _ = select.select([process.stdout], [], [],
                                        max(0.0, deadline - time.monotonic()))
            self.assertTrue(ready, "the watcher said nothing")
            chunk = os.read(process.stdout.fileno(), 4096)
            self.assertTrue(chunk, "the watcher ended")
            buffer += chunk
        line, self.unread[process.pid] = buffer.split(b"\n", 1)
        return line.decode().strip()

    def ask(self, process, command):
        process.stdin.write(command + "\n")
        process.stdin.flush()
        return self.said(process)

    def test_the_icon_as_a_status_notifier_item(self):
        with self.desktop(["openbox"], None, xembed=False):
            watcher = self.watcher()
            program = self.start()
            wid = program.main_window()
            self.assertTrue(self.said(watcher).startswith("registered "))
            self.assertEqual(self.ask(watcher, "tip"), "tip Quelt client")
            # Shown, the window keeps its taskbar button beside the icon.
            self.assertNotIn("_NET_WM_STATE_SKIP_TASKBAR", wm_state(wid))
            for round in (1, 2):
                run("xdotool", "windowminimize", str(wid))
                wait_for(lambda: not mapped(wid), f"the window hidden ({round})")
                if round == 2:
                    # The icon the click took away is back, and the panel restarts while the
                    # window is hidden in it: the icon comes back to the new one.
                    self.assertTrue(self.said(watcher).startswith("registered "))
                    os.killpg(watcher.pid, signal.SIGKILL)
                    watcher.wait()
                    watcher = self.watcher()
                    self.assertTrue(self.said(watcher).startswith("registered "))
                self.assertEqual(self.ask(watcher, "activate"), "activated")
                wait_for(lambda: mapped(wid), f"the window back ({round})")
                self.assert_typing_reaches_the_server(f"look {round}")
                time.sleep(1)  # the icon goes once a double click's second click would be over


FOCUS = "global.display.focus_window ? global.display.focus_window.get_title() : ''"


class GnomeShellTest(PrivateSession):
    """GNOME Shell on Wayland (headless, with Xwayland), driven through its own Eval: the icon
    in the panel through the AppIndicator extension's tray for X11 programs, and plain GNOME
    without it. The shell's panel is not on the X server, so the icon is measured and clicked,
    and keys typed, through the shell."""

    SYSTEM_BUS = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_type="method_call"/>
<allow send_type="signal"/><allow send_type="method_return"/><allow send_type="error"/>
<allow receive_type="method_call"/><allow receive_type="signal"/>
<allow receive_type="method_return"/><allow receive_type="error"/></policy></busconfig>"""
    WINDOW = "global.display.list_all_windows().find(w => w.get_title() == 'Quelt Client 0.1')"

    def setUp(self):
        super().setUp()
        self.assertTrue(shutil.which("gnome-shell"), "gnome-shell: run scripts/setup.sh")

    def tearDown(self):
        super().tearDown()
        subprocess.run(["umount", "/run/systemd"], stderr=subprocess.DEVNULL)

    def shell(self, extensions):
        """Starts the shell with these extensions, as a session of the test's own."""
        # Where /run/systemd exists without systemd, the shell asks logind and ends.
        if os.path.isdir("/run/systemd"):
            subprocess.run(["mount", "-t", "tmpfs", "hidden-systemd", "/run/systemd"], check=True)
        home = self.home
        self.join_session()
        # GNOME opens its Eval only in unsafe mode, which a shell extension may set: a script
        # on GNOME 43, a module from GNOME 45 on.
        version = re.search(r"(\d+)", run("gnome-shell", "--version")).group(1)
        tests = home + "/data/gnome-shell/extensions/quelt-tests@quelt.org"
        os.makedirs(tests)
        with open(tests + "/metadata.json", "w") as f:
            f.write('{"uuid": "quelt-tests@quelt.org", "name": "Quelt tests", '
                    f'"description": "Eval for the tests", "shell-version": ["{version}"]}}')
        with open(tests + "/extension.js", "w") as f:
            f.write("function init() { return { enable() { global.context.unsafe_mode = true; },"
                    " disable() {} }; }" if int(version) < 45 else
                    "import {Extension} from "
                    "'resource:///org/gnome/shell/extensions/extension.js';\n"
                    "export default class QueltTests extends Extension {"
                    " enable() { global.context.unsafe_mode = true; } disable() {} }\n")
        with open(home + "/system-bus.conf", "w") as f:
            f.write(self.SYSTEM_BUS)
        os.environ["DBUS_SYSTEM_BUS_ADDRESS"] = self.bus("--config-file=" + home +
                                                         "/system-bus.conf")
        enabled = ", ".join(f"'{e}'" for e in ["quelt-tests@quelt.org", *extensions])
        run("gsettings", "set", "org.gnome.shell", "disable-user-extensions", "false")
        run("gsettings", "set", "org.gnome.shell", "enabled-extensions", f"[{enabled}]")
        self.launch("gnome-shell", "--headless", "--wayland", "--virtual-monitor", "1280x800",
                    LIBGL_ALWAYS_SOFTWARE="1")
        wait_for(lambda: self.eval("global.display.list_all_windows().length") is not None,
                 "the shell", timeout=60)
        os.environ.update(DISPLAY=self.eval("imports.gi.GLib.getenv('DISPLAY')"),
                          XAUTHORITY=self.eval("imports.gi.GLib.getenv('XAUTHORITY')"),
                          WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland")

    def eval(self, script):
        return shell_eval("org.gnome.Shell", script)

    def window(self, what):
        return self.eval(f"let w = {self.WINDOW}; w ? String({what}) : ''")

    def start_shown(self):
        program = self.start()
        wid = program.main_window()
        # The shell starts in its overview, where a new window gets no focus.
        wait_for(lambda: self.eval(f"Main.overview.hide(); let w = {self.WINDOW}; "
                                   "if (w) w.activate(global.get_current_time()); "
                                   "String(global.display.focus_window == w && w != null)")
                 == "true", "the window active")
        return wid

    def icon(self):
        """The icon's button in the panel: x, y, width and height, when it is there at 16 pixels
        or more each way."""
        box = self.eval("let m = Main.panel.statusArea; "
                        "let k = Object.keys(m)"
                        ".find(k => k.startsWith('appindicator-legacy:quelt'));"
                        " if (!k) ''; else { let [x, y] = m[k].get_transformed_position(); "
                        "let [w, h] = m[k].get_transformed_size(); [x, y, w, h].join(','); }")
        if not box:
            return None
        x, y, w, h = (float(v) for v in box.split(","))
        return (x, y, w, h) if min(w, h) >= 16 else None  # laid out, at a size one can click

    def point_at(self, x, y):
        """Moves the shell's own pointer (a virtual device of its seat) to x, y."""
        self.eval("const C = imports.gi.Clutter; if (!global.quelt_pointer) global.quelt_pointer ="
                  " C.get_default_backend().get_default_seat().create_virtual_device("
                  "C.InputDeviceType.POINTER_DEVICE); let d = global.quelt_pointer; "
                  f"d.notify_absolute_motion(imports.gi.GLib.get_monotonic_time(), {x}, {y}); ''")
        time.sleep(0.1)
        # Mutter 48 passes an absolute motion alone on to no X11 window under it; a hand's
        # motion goes on in steps, and Xwayland hears of those.
        for step in (1, -1):
            self.eval("let d = global.quelt_pointer; "
                      f"d.notify_relative_motion(imports.gi.GLib.get_monotonic_time(), {step}, 0);"
                      " ''")
            time.sleep(0.1)

    # The pointer's and keyboard's events carry the devices' own clock, as a hand's have it: the
    # shell hands an X icon the click with its time, and a time of 0 makes the window's
    # activation one the shell may refuse.
    def click(self, x, y):
        self.point_at(x, y)
        self.eval("const C = imports.gi.Clutter; let d = global.quelt_pointer; "
                  "let t = imports.gi.GLib.get_monotonic_time(); "
                  "d.notify_button(t, C.BUTTON_PRIMARY, C.ButtonState.PRESSED); "
                  "d.notify_button(t + 50000, C.BUTTON_PRIMARY, C.ButtonState.RELEASED); ''")

    def keyboard(self):
        """The shell's own virtual keyboard, made once."""
        if not self.eval("String(!!global.quelt_keys)") == "true":
            self.eval("const C = imports.gi.Clutter; global.quelt_keys = C.get_default_backend()"
                      ".get_default_seat()"
                      ".create_virtual_device(C.InputDeviceType.KEYBOARD_DEVICE); ''")
            time.sleep(0.5)  # a new virtual keyboard drops the keys sent at once

    def chord(self, *codes):
        """Presses the keys (evdev codes) in turn and lets them go in the reverse order."""
        self.keyboard()
        events = [(c, "PRESSED") for c in codes] + [(c, "RELEASED") for c in reversed(codes)]
        self.eval("const C = imports.gi.Clutter; let d = global.quelt_keys; "
                  "let t = imports.gi.GLib.get_monotonic_time(); " +
                  "".join(f"d.notify_key(t + {i * 1000}, {c}, C.KeyState.{state}); "
                          for i, (c, state) in enumerate(events)) + "''")

    def type_look(self, round):
        """Types "look" and Return on a keyboard of the shell's, which must reach the server."""
        before = self.server.received()
        for code in (38, 24, 24, 37, 28):  # evdev: l o o k Return
            self.chord(code)
        wait_for(lambda: self.server.received() == before + b"look\r\n",
                 f"the typed line on the wire ({round})")

    def focused(self):
        return self.eval(FOCUS) == "Quelt Client 0.1"

    # GNOME's title bar has only a close button; its minimize is the key, Super+H.
    def test_with_the_appindicator_extension(self):
        self.shell(["ubuntu-appindicators@ubuntu.com"])
        wid = self.start_shown()
        wait_for(self.icon, "the icon in the panel from the first activation")
        for round, clicks in enumerate((1, 1, 2, 2), 1):
            said = f"({round}: {clicks} click{'s' if clicks > 1 else ''})"
            self.assertEqual(self.window("w.can_minimize()"), "true", "minimizable")
            wait_for(self.focused, f"the window focused before the key {said}")
            self.chord(125, 35)  # Super+H
            wait_for(lambda: withdrawn(wid), f"the window hidden {said}")
            if round == 3:
                # The tray restarts while the window is hidden in it (the extension turned off
                # and on again, as the Extensions app does): the icon comes back into it.
                wait_for(self.icon, "the icon before the tray restarts")
                self.eval("Main.extensionManager.disableExtension("
                          "'ubuntu-appindicators@ubuntu.com'); ''")
                wait_for(lambda: self.icon() is None, "the icon gone with the tray")
                self.eval("Main.extensionManager.enableExtension("
                          "'ubuntu-appindicators@ubuntu.com'); ''")
            x, y, w, h = wait_for(settled(self.icon), f"the icon while hidden {said}")
            for _ in range(clicks):
                self.click(x + w / 2, y + h / 2)
                time.sleep(0.08)
            try:
                wait_for(lambda: mapped(wid) and self.focused(),
                         f"the window back, focused {said}")
            except AssertionError as e:
                raise AssertionError(f"{e}; mapped: {mapped(wid)}; the overview: "
                                     f"{self.eval('String(Main.overview.visible)')}; "
                                     f"the focus: {self.eval(FOCUS)}; the icon: {self.icon()}")
            time.sleep(0.5)  # whatever the clicks left behind has come and gone
            self.assertTrue(mapped(wid) and self.focused(), f"the window lost again {said}")
            self.type_look(round)

    def word_at(self, x, y, before=""):
        """The word a double click at x, y selects, as X's primary selection holds it: once it
        differs from the one selected before, or what it is after two seconds."""
        self.point_at(x, y)
        # Each press and release as it happens, a hand's time apart: sent at once, stamped
        # ahead, they selected nothing on mutter 48.
        for state in ("PRESSED", "RELEASED") * 2:
            self.eval("const C = imports.gi.Clutter; global.quelt_pointer.notify_button("
                      "imports.gi.GLib.get_monotonic_time(), C.BUTTON_PRIMARY, "
                      f"C.ButtonState.{state}); ''")
            time.sleep(0.03)
        deadline = time.monotonic() + 2
        while True:
            word = run("xclip", "-o", "-selection", "primary", check=False)
            if (word and word != before) or time.monotonic() > deadline:
                return word

    def test_a_touchpad_scrolls_the_pane(self):
        # Two fingers on a touchpad: the shell's continuous scroll from a finger source, many
        # steps each a quarter of a wheel's notch, through Xwayland to the program.
        self.shell([])
        self.start_shown()
        lines = "".join(f"{i:03d}" * 12 + r"\r\n" for i in range(200))
        self.server.command("text " + lines)
        wait_for(lambda: b"199199" in self.program.day_file(), "the lines shown")
        x, y, w, h = (float(v) for v in self.window(
            "(r => [r.x, r.y, r.width, r.height].join(','))(w.get_frame_rect())").split(","))
        px, py = x + 200, y + h - 120  # over the pane, above its bottom panel
        first = self.word_at(px, py)
        before = int(first[:3])
        self.eval("const C = imports.gi.Clutter; let d = global.quelt_pointer; "
                  "let t = imports.gi.GLib.get_monotonic_time(); "
                  "for (let i = 0; i < 40; i++) d.notify_scroll_continuous(t + i * 10000, 0, "
                  "-0.25, C.ScrollSource.FINGER, C.ScrollFinishFlags.NONE); ''")
        time.sleep(0.5)
        after = int(self.word_at(px, py, first)[:3])
        print(f"\nthe row under the pointer: {before} before the touchpad, {after} after it")
        self.assertLess(after, before, "the pane did not scroll up")

    def test_plain_gnome_keeps_an_ordinary_minimize(self):
        self.shell([])
        wid = self.start_shown()
        # As the title bar's button does; asked again until the shell has done it.
        wait_for(lambda: self.window("(w.minimize(), w.minimized)") == "true", "the minimize")
        wait_for(lambda: minimized_in_place(wid), "an ordinary minimize")
        self.assertEqual(self.window("w.is_skip_taskbar()"), "false")
        self.assertEqual(self.eval("String(Object.keys(Main.panel.statusArea)"
                                   ".find(k => k.includes('quelt')) || '')"), "", "no icon")
        self.eval(f"{self.WINDOW}.activate(global.get_current_time()); ''")
        wait_for(lambda: mapped(wid), "the window back")
        self.type_look(1)


class WaylandTest(PrivateSession):
    """A Wayland session (weston, headless) that also offers X11 through Xwayland, as GNOME's
    and KDE's do."""

    def setUp(self):
        super().setUp()
        runtime = self.session_environment()["XDG_RUNTIME_DIR"]
        compositor, display = weston_xwayland(runtime)
        self.assertTrue(display, "weston with Xwayland: run scripts/setup.sh")
        self.processes.append(compositor)
        os.environ.update(DISPLAY=display, WAYLAND_DISPLAY="quelt-wayland",
                          XDG_RUNTIME_DIR=runtime, XDG_SESSION_TYPE="wayland")

    # The program takes X11, where minimizing can hide it into the icon. Qt alone would take
    # Wayland there.
    def test_the_program_runs_on_x11(self):
        program = self.start()
        wid = program.main_window()  # on the X server
        wait_for(lambda: mapped(wid), "the window shown through Xwayland")

    # An X11 display the program may not use does not keep it from starting: on Wayland then.
    def test_an_x11_display_that_refuses_leaves_wayland(self):
        os.environ["DISPLAY"] = ":97"  # no such X server
        program = self.start()
        self.server.command(r"text on wayland\r\n")
        wait_for(lambda: b"on wayland" in program.day_file(), "the line logged")
        self.assertIsNone(program.process.poll())


if __name__ == "__main__":
    unittest.main(verbosity=2)
