"""What the end-to-end tests do on the private desktop: start the fixture server and the built
program, find windows, read their X properties, drive the mouse and keyboard, take screenshots."""

import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

BUILD = os.environ.get("QUELT_BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
ARTIFACTS = os.path.join(BUILD, "test-artifacts")
STAMP = rb"\d\d:\d\d "
DESIGN = (192, 156, 870, 640)  # the main window's frame: its place and outer size


# The input line's editing keys as a hand types them, on both programs: what is typed, the keys,
# what is typed after them, and the line that goes out.
EDITING_KEYS = (
    ("north west", ("ctrl+BackSpace",), "", b"north \r\n"),
    ("north west", ("ctrl+BackSpace", "ctrl+BackSpace"), "south", b"south\r\n"),
    ("north west", ("ctrl+a",), "look", b"look\r\n"),
    ("west", ("Home",), "go ", b"go west\r\n"),
    ("north west", ("ctrl+Left",), "x", b"north xwest\r\n"),
    ("north west", ("shift+Home",), "up", b"up\r\n"),
    ("north west", ("BackSpace",), "", b"north wes\r\n"),
)
# Two lines on the clipboard or in X's primary selection: only the first may go out.
TWO_LINES = "north\nsay hello\n"


def run(*args, check=True):
    return subprocess.run(args, check=check, capture_output=True, text=True).stdout


# Long enough for a machine of two cores that runs the sanitizer build beside other suites; a
# wait that succeeds ends as soon as it does.
def wait_for(predicate, what, timeout=30.0, interval=0.02):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def windows(name):
    out = run("xdotool", "search", "--name", name, check=False)
    return [int(w) for w in out.split()]


def wm_state(wid):
    return run("xprop", "-id", str(wid), "_NET_WM_STATE", check=False)


def geometry(wid):
    """The window's place on the screen and its size, without a frame."""
    info = run("xwininfo", "-id", str(wid))
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
    w = int(re.search(r"Width:\s+(\d+)", info).group(1))
    h = int(re.search(r"Height:\s+(\d+)", info).group(1))
    return x, y, w, h


def outer_geometry(wid):
    """The window's place and size including the window manager's frame (None until the window
    manager has said what its frame is), and without it."""
    x, y, w, h = geometry(wid)
    extents = run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS")
    found = re.findall(r"\d+", extents.split("=")[-1]) if "=" in extents else []
    if len(found) != 4:
        return None, (x, y, w, h)
    left, right, top, bottom = (int(v) for v in found)
    return (x - left, y - top, w + left + right, h + top + bottom), (x, y, w, h)


def screenshot(name):
    os.makedirs(ARTIFACTS, exist_ok=True)
    path = os.path.join(ARTIFACTS, name)
    run("import", "-window", "root", path)
    return path


def coloured_pixels(x, y, w, h):
    """How many pixels of the screen's rectangle are of a strong colour (a selection's
    highlight), not the white, black and greys of text on a pane."""
    raw = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "rgb:-"],
                         check=True, capture_output=True).stdout
    return sum(1 for i in range(0, len(raw) - 2, 3)
               if max(raw[i:i + 3]) - min(raw[i:i + 3]) > 60)


class GameServer:
    """The scripted fixture server on port 4000, recording what it receives."""

    def __init__(self, directory, port=4000, demo=False, address="127.0.0.1"):
        self.wire = os.path.join(directory, "wire.bin")
        mode = ["--demo"] if demo else []
        self.process = subprocess.Popen(
            [os.path.join(BUILD, "tools/quelt-gameserver"), "--port", str(port), "--bind",
             address, "--record", self.wire, *mode], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, text=True)
        self.read_until("listening", "to listen")

    def read_until(self, prefix, what):
        """Reads the server's report lines up to one that starts with prefix; fails the test with
        the reason when the server ends first, instead of reading an empty pipe for ever."""
        while True:
            line = self.process.stdout.readline()
            if line.startswith(prefix):
                return line
            if not line:
                code = self.process.wait(5)
                raise AssertionError(f"the fixture server ended (exit code {code}) before it "
                                     f"reported {what}")

    def command(self, line):
        try:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except BrokenPipeError:
            raise AssertionError(f"the fixture server ended before the command {line!r}")
        self.read_until("ok", f"the command {line!r} done")

    def wait_connected(self):
        self.read_until("connected", "a connection")

    def received(self):
        try:
            with open(self.wire, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def stop(self):
        self.process.kill()
        self.process.wait()
        try:
            self.process.stdin.close()
        except BrokenPipeError:
            pass  # a command the dead server never read
        self.process.stdout.close()


class Program:
    """The built program, copied unmodified into a directory of its own, where its day files go."""

    def __init__(self, directory, *args, copy=True, start=True):
        self.directory = directory
        self.exe = os.path.join(directory, "quelt")
        if copy:
            shutil.copy2(os.path.join(BUILD, "qt/quelt"), self.exe)
        if not start:
            return  # a subclass starts it its own way
        with open(os.path.join(directory, "quelt.out"), "ab") as out:
            self.process = subprocess.Popen([self.exe, *args], cwd=directory, stdout=out,
                                            stderr=subprocess.STDOUT)

    def main_window(self, shown=True):
        """The main window, once it is on the screen (shown) or merely made (its native window
        exists before it is mapped, and stays unmapped while hidden)."""
        if not shown:
            return wait_for(main_windows, "the main window")[0]
        return wait_for(lambda: [w for w in main_windows() if mapped(w)],
                        "the main window on the screen")[0]

    def day_file(self):
        logs = [f for f in os.listdir(self.directory) if re.fullmatch(r"quelt\d{6}\.log", f)]
        if not logs:
            return b""
        with open(os.path.join(self.directory, sorted(logs)[-1]), "rb") as f:
            return f.read()

    def wait_exit(self, timeout=10):
        return self.process.wait(timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class DesktopTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="quelt-e2e-")
        self.server = None
        self.program = None

    def tearDown(self):
        if self.program:
            self.program.stop()
        if self.server:
            self.server.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def assert_typing_reaches_the_server(self, text):
        before = self.server.received()
        run("xdotool", "type", "--delay", "10", text)
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == before + text.encode() + b"\r\n",
                 "the typed line on the wire")

    def assert_editing_keys_send(self, before_typing=lambda: None):
        """Types each line of EDITING_KEYS with its keys; only what the keys leave goes out."""
        for typed, keys, more, sent in EDITING_KEYS:
            before = self.server.received()
            before_typing()
            run("xdotool", "type", "--delay", "10", typed)
            for key in keys:
                run("xdotool", "key", key)
            if more:
                run("xdotool", "type", "--delay", "10", more)
            run("xdotool", "key", "Return")
            try:
                wait_for(lambda: self.server.received() == before + sent, f"{sent!r} on the wire",
                         timeout=10)
            except AssertionError as failure:
                raise AssertionError(f"{failure}, after {typed!r} {keys} {more!r}: got "
                                     f"{self.server.received()[len(before):]!r}") from None

    def start(self, *args, server=True):
        if server:
            self.server = GameServer(self.dir)
        self.program = Program(self.dir, *args)
        if server:
            self.server.wait_connected()
        return self.program


class OtherDesktop:
    """A second X server with a window manager of its own (or none), the display for what runs
    inside the with block; screen: its size, WIDTHxHEIGHT."""

    def __init__(self, *window_manager, screen="1280x1024"):
        self.window_manager = window_manager
        self.screen = screen

    def __enter__(self):
        read, write = os.pipe()
        # Without -noreset the server resets whenever its last client leaves, and drops a client
        # that connected meanwhile: a desktop starting while a test polls the display ended at
        # once, unable to open it.
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-noreset", "-screen",
                                        "0", self.screen + "x24", "-nolisten", "tcp"],
                                       pass_fds=(write,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        # The X server writes the number and its newline apart, and ends with a fatal error if
        # the pipe is closed between the two: the whole line is read, up to its end.
        with os.fdopen(read, "rb") as numbers:
            display = numbers.readline().decode().strip()
        if not display:
            self.server.wait()
            raise AssertionError("Xvfb did not start")
        self.before = os.environ["DISPLAY"]
        os.environ["DISPLAY"] = ":" + display
        self.manager = None
        if self.window_manager:
            self.manager = subprocess.Popen(list(self.window_manager), stdout=subprocess.DEVNULL,
                                            stderr=subprocess.DEVNULL)
            time.sleep(0.5)  # it takes the root window's redirect before any client maps
        return self

    def __exit__(self, *exc):
        for process in (self.manager, self.server):
            if process:
                process.kill()
                process.wait()
        os.environ["DISPLAY"] = self.before


def tray_manager():
    """The window of the notification area's manager on this display's first screen, or 0."""
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        return 0
    try:
        return x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_SYSTEM_TRAY_S0", 0))
    finally:
        x11.XCloseDisplay(display)


def weston_xwayland(runtime):
    """weston, headless, with Xwayland, its Wayland socket named quelt-wayland in runtime (a
    private XDG_RUNTIME_DIR): the process, the leader of its own process group with the Xwayland
    it starts, and the X display it offers, as its log names it."""
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
    env.pop("DISPLAY", None)
    log = os.path.join(runtime, "weston.log")
    with open(log, "w") as out:
        server = subprocess.Popen(["weston", "--backend=headless-backend.so", "--xwayland",
                                   "--socket=quelt-wayland", "--idle-time=0"], env=env,
                                  stdout=out, stderr=subprocess.STDOUT, start_new_session=True)
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        found = re.search(r"xserver listening on display (:\d+)", open(log).read())
        if found:
            return server, found.group(1)
        time.sleep(0.1)
    server.kill()
    return None, None


def embedder(wid):
    """The window the icon's window is a child of: a tray's, or the root window when undocked."""
    found = re.search(r"Parent window id: (0x[0-9a-f]+)(.*)", run("xwininfo", "-id", str(wid),
                                                                  "-tree", check=False))
    if not found or "(the root window)" in found.group(2):
        return None
    return int(found.group(1), 16)


def x_state(wid):
    """The ICCCM state the window manager gives the window: Normal, Iconic or Withdrawn."""
    found = re.search(r"window state: (\w+)", run("xprop", "-id", str(wid), "WM_STATE", check=False))
    return found.group(1) if found else None


def start_state(wid):
    """The state the window asks to be in when it is mapped (WM_HINTS): Normal or Iconic."""
    found = re.search(r"Initial state is (\w+) State", run("xprop", "-id", str(wid), "WM_HINTS"))
    return found.group(1) if found else None


def icon_window():
    """The notification-area icon's window (its name is the tip), when it is shown."""
    for wid in windows("^Quelt client$"):
        if "IsViewable" in run("xwininfo", "-id", str(wid), check=False):
            return wid
    return None


def center(wid):
    x, y, w, h = geometry(wid)
    return x + w // 2, y + h // 2


def move_to(x, y, *then):
    """Moves the pointer (waiting until it got there, which xdotool would wait for forever when
    it is there already), then does the rest of an xdotool command line."""
    here = run("xdotool", "getmouselocation", "--shell")
    if f"X={x}\n" in here and f"Y={y}\n" in here:
        if then:
            run("xdotool", *then)
    else:
        run("xdotool", "mousemove", "--sync", str(x), str(y), *then)


def tooltip_shown():
    """Whether one of the program's tool tips is on screen."""
    for wid in run("xdotool", "search", "--onlyvisible", "--class", "quelt", check=False).split():
        if "_NET_WM_WINDOW_TYPE_TOOLTIP" in run("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE",
                                                  check=False):
            return True
    return False


def hover(x, y):
    """Rests the pointer at x, y, coming from just beside it, as a hand would."""
    move_to(x - 4, y - 4)
    move_to(x, y)
    run("xdotool", "mousemove_relative", "1", "0")


def open_file_menu():
    """Opens the File menu from the keyboard and waits until its popup is on screen."""
    run("xdotool", "key", "alt+f")
    wait_for(menu_shown, "the File menu")


def menu_shown():
    for wid in run("xdotool", "search", "--onlyvisible", "--class", "quelt", check=False).split():
        kind = run("xprop", "-id", wid, "_NET_WM_WINDOW_TYPE", check=False)
        if "_MENU" in kind:
            return True
    return False


def main_windows():
    """The program's windows titled as its main window. Mutter 48 draws the frames of X11
    windows in a program of its own, whose frame windows carry their client's title."""
    return [w for w in windows("^Quelt Client 0.1$")
            if '"quelt"' in run("xprop", "-id", str(w), "WM_CLASS", check=False)]


def mapped(wid):
    return "IsViewable" in run("xwininfo", "-id", str(wid), check=False)


def error_box():
    """The error box (captioned with the program's title, "quelt"), when one is on screen."""
    for wid in windows("^quelt$"):
        if mapped(wid):
            return wid
    return None


def error_box_text():
    """The text of the error box on screen, as its copy key gives it (title, text, buttons)."""
    box = wait_for(error_box, "the error box")
    run("xdotool", "windowactivate", "--sync", str(box), check=False)
    run("xdotool", "key", "ctrl+c")
    return wait_for(lambda: run("xclip", "-o", "-selection", "clipboard", check=False),
                    "the error box's text on the clipboard")


def dismiss_error_box():
    """Answers the error box that is on screen with OK, and makes sure no second one follows."""
    box = wait_for(error_box, "the error box")
    screenshot("error-box.png")
    run("xdotool", "windowactivate", "--sync", str(box), check=False)
    run("xdotool", "key", "Return")
    wait_for(lambda: error_box() is None, "the error box to close")


def file_lines(data):
    """The text of each stamped line of a day file, checking every line's stamp and CR LF."""
    assert data.endswith(b"\r\n") or not data, data[-20:]
    lines = data.split(b"\r\n")[:-1]
    for line in lines:
        assert re.match(STAMP, line), line[:20]
    return [line[6:] for line in lines]
