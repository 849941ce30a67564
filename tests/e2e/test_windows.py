"""The Windows program (Quelt.exe) under Wine on a private desktop against the fixture server: a
session, the farewells, a refused start, the notification area and the minimized start."""

import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest

from desktop import (STAMP, TWO_LINES, DesktopTest, GameServer, Program, center,
                     coloured_pixels, file_lines, geometry, mapped, run, screenshot, wait_for,
                     windows, wm_state)

WINDOWS_BUILD = os.environ.get("QUELT_WINDOWS_BUILD_DIR",
                               os.path.join(os.path.dirname(__file__), "../../build-windows"))
# A prefix of this run's own: Wine's sockets belong to the network namespace of the prefix's
# wineserver, and another run's server, in another namespace, must not be the one found.
# Unix file names in UTF-8, as on players' desktops; Windows's own code page stays English's
# (1252), which has no letters for most of the world's names.
WINE = dict(os.environ, WINEPREFIX=tempfile.mkdtemp(prefix="quelt-wine-"), WINEDEBUG="-all",
            WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
# A folder and a program named as players name them, in letters outside that code page.
WORLD_FOLDER = "Łukasz Жуков ゲーム"


def wine(*args, timeout=60):
    """Runs a Wine command to its end. Its output goes through a file: the helpers Wine starts
    in the background would keep a pipe open."""
    with tempfile.TemporaryFile() as out:
        subprocess.run(["wine", *args], env=WINE, stdout=out, stderr=subprocess.STDOUT,
                       stdin=subprocess.DEVNULL, timeout=timeout)
        out.seek(0)
        return out.read().decode("latin-1")


class WineProgram(Program):
    """Quelt.exe, copied alone into a directory of its own, where its day files go; name: the
    name it is copied under."""

    def __init__(self, directory, minimized=False, server=None, name="Quelt.exe", copy=True,
                 locale=None):
        super().__init__(directory, copy=False, start=False)
        self.server = server
        if copy:
            shutil.copy2(os.path.join(WINDOWS_BUILD, "win32/Quelt.exe"),
                         os.path.join(directory, name))
        show = ["/min"] if minimized else []
        with open(os.path.join(self.dir_for_output(), "wine.out"), "ab") as out:
            # The locale, when given, sets Windows's code page for the program (LC_ALL, which
            # Wine reads itself where glibc lacks the locale).
            env = dict(WINE, LC_ALL=locale) if locale else WINE
            self.process = subprocess.Popen(["wine", "start", "/wait", *show, name],
                                            cwd=directory, env=env, stdout=out,
                                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def main_window(self):
        return wait_for(lambda: [w for w in windows("^Quelt Client 0.1$") if mapped(w)],
                        "the main window")[0]

    def activate(self):
        return activate(self.main_window())

    def dir_for_output(self):
        """Wine's output goes beside the program, unless the program's folder is read-only."""
        return self.directory if os.access(self.directory, os.W_OK) else tempfile.gettempdir()

    def probe(self, what):
        """What the probe printed: the error box's texts in UTF-8, the rest as bytes."""
        out = wine(os.path.join(WINDOWS_BUILD, "tests/win32/quelt_probe.exe"), what)
        return out.encode("latin-1").decode("utf-8") if what.startswith("box") else out

    def wait_exit(self, timeout=15):
        """The exit code; a program still running is described as far as the desktop shows it,
        its screen kept as windows-still-running.png."""
        try:
            return super().wait_exit(timeout)
        except subprocess.TimeoutExpired:
            screenshot("windows-still-running.png")
            shown = [run("xdotool", "getwindowname", wid, check=False).strip() for wid in
                     run("xdotool", "search", "--class", r"\.exe", check=False).split()
                     if mapped(wid)]
            raise AssertionError(f"still running after {timeout} s; Wine's windows: {shown}; the "
                                 f"error box: {self.probe('box')!r}; the pane: "
                                 f"{self.probe('text')!r}; the input's selection: "
                                 f"{self.probe('selection')!r}; the server got: "
                                 f"{self.server and self.server.received()!r}; Wine said: "
                                 f"{self.wine_output()[-2000:]!r}") from None

    def wine_output(self):
        with open(os.path.join(self.dir_for_output(), "wine.out"), "rb") as f:
            return f.read().decode("latin-1")

    def stop(self):
        super().stop()
        subprocess.run(["wineserver", "-k"], env=WINE, check=False)


def activate(wid):
    """icewm leaves a new Wine window inactive and without the keyboard: give it both."""
    run("xdotool", "windowactivate", "--sync", str(wid), check=False)
    run("xdotool", "windowfocus", "--sync", str(wid), check=False)
    return wid


def open_file_menu():
    """Opens the File menu from the keyboard and waits until its popup is on screen: Wine's
    popup menus are unnamed override-redirect windows of the program."""
    run("xdotool", "key", "alt+f")

    def shown():
        for wid in run("xdotool", "search", "--class", "quelt.exe", check=False).split():
            info = run("xwininfo", "-id", wid, check=False)
            if ("Override Redirect State: yes" in info and "IsViewable" in info and
                    not run("xdotool", "getwindowname", wid, check=False).strip()):
                return True
        return False

    wait_for(shown, "the File menu")


def tray_icon():
    """Wine's notification-area icon: a small window of explorer.exe docked in the tray."""
    for wid in run("xdotool", "search", "--class", "explorer.exe", check=False).split():
        if mapped(wid):
            size = re.search(r"Width:\s+(\d+)\s+Height:\s+(\d+)", run("xwininfo", "-id", wid))
            if size and 1 < int(size.group(1)) <= 64 and 1 < int(size.group(2)) <= 64:
                return int(wid)
    return None


def taskbar_buttons():
    """The program's mapped windows that the taskbar shows a button for."""
    return [w for w in windows(".") if mapped(w) and "quelt.exe" in
            run("xprop", "-id", str(w), "WM_CLASS", check=False) and
            "_NET_WM_STATE_SKIP_TASKBAR" not in wm_state(w)]


def set_resolution(dpi):
    """The screen's pixels per inch for the next Wine start: where Windows keeps it, and where
    Wine's own older releases read it."""
    for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
        wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    subprocess.run(["wineserver", "-k"], env=WINE, check=False)


def set_virtual_desktop(size):
    """Wine's own desktop of this size (WIDTHxHEIGHT), with its taskbar, for the next Wine
    start: windows are placed there as Windows places them, by no window manager. None: the X
    desktop's own windows again."""
    key = r"HKCU\Software\Wine\Explorer"
    if size:
        # The desktop named "shell" is the one Wine gives a taskbar.
        wine("reg", "add", key, "/v", "Desktop", "/t", "REG_SZ", "/d", "shell", "/f")
        wine("reg", "add", key + r"\Desktops", "/v", "shell", "/t", "REG_SZ", "/d", size, "/f")
    else:
        wine("reg", "delete", key, "/v", "Desktop", "/f")
    subprocess.run(["wineserver", "-k"], env=WINE, check=False)


def scaled(value, text):
    """A design value on a screen whose window font's text is text high, rounded as MulDiv."""
    return (value * text * 2 + 13) // 26


def error_box(caption="Quelt"):
    """The error box on the screen; the application window of no size, which carries the same
    title for the taskbar, is not it."""
    for wid in windows("^%s$" % re.escape(caption)):
        if mapped(wid) and geometry(wid)[2] > 1:
            return wid
    return None


class WindowsProgramTest(DesktopTest):
    @classmethod
    def setUpClass(cls):
        wine("wineboot", "-i", timeout=120)  # the prefix, made once for the whole class

    @classmethod
    def tearDownClass(cls):
        subprocess.run(["wineserver", "-k"], env=WINE, check=False)
        shutil.rmtree(WINE["WINEPREFIX"], ignore_errors=True)

    def start_wine(self, server=True, minimized=False, directory=None, **program):
        if server:
            self.server = GameServer(self.dir)
        self.program = WineProgram(directory or self.dir, minimized, self.server, **program)
        if server:
            self.server.wait_connected()
        return self.program

    def type_line(self, text):
        wait_for(lambda: self.program.probe("focus").strip() == "input", "the focus in the input")
        self.program.activate()  # the program's own focus is set; X's follows the activation
        run("xdotool", "type", "--delay", "10", text)
        run("xdotool", "key", "Return")

    def assert_typing_reaches_the_server(self, text, sent=None):
        before = self.server.received()
        self.type_line(text)
        wait_for(lambda: self.server.received() == before + (sent or text.encode()) + b"\r\n",
                 "the typed line on the wire")

    def test_a_session_from_greeting_to_file_quit(self):
        program = self.start_wine()
        program.activate()
        self.server.command(r"text Hello, <b>adventurer</b>.\r\n")
        wait_for(lambda: re.fullmatch(STAMP + rb"Hello, <b>adventurer</b>\.\r\n",
                                      program.day_file()), "the greeting in the day file")
        wait_for(lambda: re.fullmatch(r"\d\d:\d\d Hello, <b>adventurer</b>\.\r\n",
                                      program.probe("text")), "the greeting in the pane")
        self.assert_typing_reaches_the_server("say hi")
        screenshot("windows-session.png")

        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.server.received(), b"say hi\r\nQuit\r\nquit\r\n")
        self.assertRegex(program.day_file(),
                         rb"^" + STAMP + rb"Hello, <b>adventurer</b>\.\r\n" + STAMP +
                         rb"say hi\r\n" + STAMP + rb"Quit\r\n$")

    def test_a_click_into_the_pane_keeps_the_focus_only_until_the_next_tick(self):
        program = self.start_wine()
        wid = program.activate()
        self.server.command(r"text There is a door here.\r\n")
        wait_for(lambda: "door" in program.probe("text"), "the line in the pane")
        wait_for(lambda: program.probe("focus").strip() == "input", "the focus in the input")
        run("xdotool", "type", "--delay", "10", "open")
        wait_for(lambda: program.probe("selection").split() == ["4", "4"], "the typed text")
        # Into the pane, then the tick gives the focus back with the whole text selected, so
        # the next key typed replaces it.
        x, y = center(wid)
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        wait_for(lambda: program.probe("focus").strip() == "input" and
                 program.probe("selection").split() == ["0", "4"], "the focus back, all selected")
        run("xdotool", "type", "--delay", "10", "look")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == b"look\r\n", "the line that replaced it")

    def test_the_copy_key_in_the_input_copies_what_was_dragged_in_the_pane(self):
        program = self.start_wine()
        program.activate()
        self.server.command(r"text There is a door here.\r\n")
        wait_for(lambda: "door" in program.probe("text"), "the line in the pane")
        left, top = (int(v) for v in program.probe("pane").split())
        # Across the first row from its first character (the memo's margin is 4 pixels), then
        # the tick gives the focus back to the input line.
        y = top + 4 + 6
        band = (left + 4, top + 5, 300, 10)
        self.assertEqual(coloured_pixels(*band), 0, "a highlight before any drag")
        run("xdotool", "mousemove", "--sync", str(left + 5), str(y), "mousedown", "1")
        run("xdotool", "mousemove", "--sync", str(left + 400), str(y))
        time.sleep(0.5)  # five ticks, each of which would take the keyboard back
        self.assertEqual(program.probe("focus").strip(), "pane", "the focus while held")
        self.assertGreater(coloured_pixels(*band), 100, "no highlight while the button is held")
        run("xdotool", "mouseup", "1")
        wait_for(lambda: program.probe("focus").strip() == "input", "the focus back in the input")
        self.assertGreater(coloured_pixels(*band), 100, "no highlight after the release")
        program.activate()
        run("xdotool", "key", "ctrl+c")
        wait_for(lambda: re.fullmatch(r"\d\d:\d\d There is a door here\.",
                                      program.probe("clipboard")), "the dragged line copied")

    def test_the_bytes_are_windows_1252_shown_copied_and_typed_on_any_code_page(self):
        """Under the code pages of Western Europe, Russia and Japan: a dragged line copied from
        the pane holds the bytes' characters by the rule, and the characters typed go out as
        their bytes; each case first checks that a process started so gets its code page. The
        letters are typed as a French keyboard types them, with keys of their own ("é" on the
        digit row, "€" with AltGr and E), which Wine learns from the layout it starts with."""
        run("setxkbmap", "fr")
        self.addCleanup(run, "setxkbmap", "us")
        for locale, code_page in (("en_US.UTF-8", 1252), ("ru_RU.UTF-8", 1251),
                                  ("ja_JP.UTF-8", 932)):
            with self.subTest(code_page=code_page):
                try:
                    self.assert_the_bytes_are_windows_1252(locale, code_page)
                finally:
                    # Whatever the case came to, the next one starts on its own.
                    if self.program:
                        self.program.stop()
                    if self.server:
                        self.server.stop()
                    self.server = self.program = None

    def assert_the_bytes_are_windows_1252(self, locale, code_page):
        with tempfile.TemporaryFile() as out:
            subprocess.run(["wine", os.path.join(WINDOWS_BUILD, "tests/win32/quelt_probe.exe"),
                            "code-page"], env=dict(WINE, LC_ALL=locale), stdout=out,
                           stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=60)
            out.seek(0)
            self.assertEqual(out.read().split()[-1], str(code_page).encode())
        program = self.start_wine(locale=locale)
        program.activate()
        self.server.command(r"text caf\xe9 na\xefve \x93ok\x94 \x80\r\n")
        # The probe reads the pane's bytes through the code pages of both programs.
        wait_for(lambda: "caf" in program.probe("text"), "the line in the pane")
        left, top = (int(v) for v in program.probe("pane").split())
        y = top + 4 + 6
        run("xdotool", "mousemove", "--sync", str(left + 5), str(y), "mousedown", "1")
        run("xdotool", "mousemove", "--sync", str(left + 400), str(y), "mouseup", "1")
        wait_for(lambda: program.probe("focus").strip() == "input", "the focus back")
        program.activate()
        run("xdotool", "key", "ctrl+c")
        wait_for(lambda: re.fullmatch(
            r"\d\d:\d\d caf\u00e9 na\u00efve \u201cok\u201d \u20ac",
            program.probe("unicode-clipboard").encode("latin-1").decode("utf-8")),
            "the line's characters copied")
        before = self.server.received()
        wait_for(lambda: program.probe("focus").strip() == "input", "the focus in the input")
        program.activate()
        run("xdotool", "key", "--delay", "50", "eacute", "EuroSign", "Return")
        wait_for(lambda: self.server.received() == before + b"\xe9\x80\r\n",
                 "the typed line on the wire")
        program.activate()
        run("xdotool", "key", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)

    def test_a_box_opened_during_a_drag_leaves_the_keyboard_to_the_input_line_after_it(self):
        """The button held in the pane when an error box opens (here the day file's folder is
        read-only for a moment): the box takes the mouse, and its release; once the box is
        closed the next tick gives the keyboard back to the input line, as after any drag."""
        folder = os.path.join(self.dir, "Quelt")
        os.makedirs(folder)
        shutil.copy2(os.path.join(WINDOWS_BUILD, "win32/Quelt.exe"), folder)
        if subprocess.run(["mount", "--bind", folder, folder]).returncode != 0:
            self.skipTest("no private mount namespace here")
        try:
            subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)
            program = self.start_wine(directory=folder, copy=False)
            program.activate()
            wait_for(lambda: program.probe("focus").strip() == "input", "the focus in the input")
            left, top = (int(v) for v in program.probe("pane").split())
            run("xdotool", "mousemove", "--sync", str(left + 20), str(top + 20), "mousedown", "1")
            wait_for(lambda: program.probe("focus").strip() == "pane", "the focus in the pane")
            self.server.command(r"text a line for the log\r\n")
            box = wait_for(error_box, "the day file's box")
            run("xdotool", "mouseup", "1")
            subprocess.run(["mount", "-o", "remount,bind,rw", folder], check=True)
            activate(box)
            run("xdotool", "key", "Return")
            wait_for(lambda: error_box() is None, "the box closed")
            wait_for(lambda: program.probe("focus").strip() == "input",
                     "the focus back in the input")
            self.assert_typing_reaches_the_server("look")
            program.stop()
        finally:
            subprocess.run(["umount", folder], check=False)

    def test_the_editing_keys_and_a_paste_of_two_lines_send_what_the_line_shows(self):
        program = self.start_wine()
        program.activate()
        wait_for(lambda: program.probe("focus").strip() == "input", "the focus in the input")
        # Ctrl+Backspace deletes a word, as on Linux, and no DEL character goes out.
        self.assert_editing_keys_send(before_typing=program.activate)
        before = self.server.received()
        subprocess.run(["xclip", "-selection", "clipboard"], input=TWO_LINES.encode(), check=True)
        program.activate()
        run("xdotool", "key", "ctrl+v")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == before + b"north\r\n", "the first line sent")
        self.assertNotIn(b"\x7f", self.server.received())
        self.assertEqual(file_lines(program.day_file())[-1], b"north")  # stamped, one line

    def test_the_close_box_says_quit_only(self):
        program = self.start_wine()
        program.activate()
        run("xdotool", "key", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.server.received(), b"quit\r\n")
        self.assertEqual(program.day_file(), b"")

    def test_the_sessions_end_says_quit_as_the_close_box_does(self):
        """Signing out or shutting down: Wine ends the session as Windows does (the session's
        end asked, then told), and the program says its farewell before it ends, with no box."""
        program = self.start_wine()
        program.main_window()
        wine("wineboot", "--end-session", timeout=60)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.server.received(), b"quit\r\n")
        self.assertEqual(program.day_file(), b"")
        self.assertIsNone(error_box())

    def test_after_the_servers_own_quit_file_quit_ends_the_program(self):
        program = self.start_wine()
        program.activate()
        self.server.command(r"text Goodbye.\r\n")
        self.server.command("wait-sent")
        self.server.command("close")
        box = wait_for(error_box, "the error box")
        wait_for(lambda: program.probe("box") == "Connection Closed Gracefully.", "its text")
        activate(box)
        run("xdotool", "key", "Return")
        wait_for(lambda: error_box() is None, "the error box to close")
        program.activate()
        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)  # no second box: the window closes at once
        self.assertEqual(self.server.received(), b"")
        self.assertRegex(program.day_file(), rb"^" + STAMP + rb"Goodbye\.\r\n$")

    def test_a_refused_connect_shows_the_box_and_never_the_window(self):
        program = self.start_wine(server=False)
        box = wait_for(error_box, "the error box")
        screenshot("windows-error-box.png")
        self.assertEqual(program.probe("box"), "Socket Error # 10061\r\nConnection refused.")
        self.assertEqual([w for w in windows("^Quelt Client 0.1$") if mapped(w)], [])
        activate(box)
        run("xdotool", "key", "Return")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(windows("^Quelt Client 0.1$"), [])

    def test_a_folder_named_in_any_language_takes_the_day_file(self):
        folder = os.path.join(self.dir, WORLD_FOLDER)
        os.mkdir(folder)
        program = self.start_wine(directory=folder)
        program.main_window()
        self.server.command(r"text a line for the log\r\n")
        wait_for(lambda: file_lines(program.day_file()) == [b"a line for the log"],
                 "the line in the day file beside the program")
        self.assertIsNone(error_box())

    def test_a_program_named_in_any_language_takes_its_caption_by_the_rule(self):
        folder = os.path.join(self.dir, WORLD_FOLDER)
        os.mkdir(folder)
        program = self.start_wine(server=False, directory=folder, name="ŻUBRÓWKA Жуков.v2.exe")
        wait_for(lambda: program.probe("box") == "Socket Error # 10061\r\nConnection refused.",
                 "the refused connect's box")
        self.assertEqual(program.probe("box-caption"), "Żubrówka жуков")
        # The taskbar button's window carries the same title.
        self.assertTrue([w for w in windows("^Żubrówka жуков$") if w != error_box("Żubrówka жуков")])
        activate(wait_for(lambda: error_box("Żubrówka жуков"), "the box on the screen"))
        run("xdotool", "key", "Return")
        self.assertEqual(program.wait_exit(), 0)

    def test_a_folder_the_program_cannot_write_is_named_in_the_box(self):
        folder = os.path.join(self.dir, "Program Files", "Quelt")
        os.makedirs(folder)
        shutil.copy2(os.path.join(WINDOWS_BUILD, "win32/Quelt.exe"), folder)
        # Read-only to root too: Wine runs here as root, whom no file mode stops.
        if subprocess.run(["mount", "--bind", folder, folder]).returncode != 0:
            self.skipTest("no private mount namespace here")
        try:
            subprocess.run(["mount", "-o", "remount,bind,ro", folder], check=True)
            program = self.start_wine(directory=folder, copy=False)
            program.main_window()
            self.server.command(r"text a line for the log\r\n")
            text = wait_for(lambda: program.probe("box"), "the error box")
            windows_folder = "Z:" + folder.replace("/", "\\") + "\\"
            self.assertRegex(text, r"^File access denied\.\n\nQuelt cannot make its log file in "
                             r"the folder\n" + re.escape(windows_folder) + r"\n\(.+\.\)\n\n"
                             r"Quelt keeps its log in the folder it runs from\. Move it to a "
                             r"folder you can write to, such as one in your Documents\.$")
            activate(error_box())
            run("xdotool", "key", "Return")
            wait_for(lambda: error_box() is None, "the box closed")
            self.server.command(r"text more\r\n")
            time.sleep(0.5)
            self.assertIsNone(error_box())  # one box for a failure that goes on
            program.stop()
        finally:
            subprocess.run(["umount", folder], check=False)

    def test_minimize_hides_into_the_tray_and_a_left_click_brings_it_back(self):
        program = self.start_wine()
        wid = program.activate()
        wait_for(tray_icon, "the icon after the first activation")
        wait_for(lambda: taskbar_buttons() == [], "no taskbar button")

        run("xdotool", "windowminimize", "--sync", str(wid))
        wait_for(lambda: not mapped(wid), "the window hidden")
        self.assertEqual(taskbar_buttons(), [])
        icon = wait_for(tray_icon, "the icon while minimized")
        screenshot("windows-tray.png")

        x, y = center(icon)
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "3")
        time.sleep(0.5)  # time for the click's message to come and go
        self.assertFalse(mapped(wid))

        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        wait_for(lambda: mapped(wid), "the window back")
        wait_for(lambda: tray_icon() is None, "the icon removed")
        self.assert_typing_reaches_the_server("look")

        # Again, brought back with a double click: its second click leaves the window shown.
        run("xdotool", "windowminimize", "--sync", str(wid))
        wait_for(lambda: not mapped(wid), "the window hidden again")
        x, y = center(wait_for(tray_icon, "the icon again"))
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "--repeat", "2", "--delay",
            "80", "1")
        wait_for(lambda: mapped(wid), "the window back after a double click")
        time.sleep(0.5)
        self.assertTrue(mapped(wid))
        self.assert_typing_reaches_the_server("look again")

    def test_the_minimized_show_command_starts_with_the_icon_alone(self):
        program = self.start_wine(minimized=True)
        icon = wait_for(tray_icon, "the icon")
        self.assertEqual([w for w in windows("^Quelt Client 0.1$") if mapped(w)], [])
        self.assertEqual(taskbar_buttons(), [])
        x, y = center(icon)
        self.assert_the_tip_shows(x, y)
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        program.main_window()
        # Its first activation came with the click, and the icon goes after it: the window keeps
        # its taskbar button, a way back (an owned window is not in Alt+Tab either).
        wait_for(lambda: tray_icon() is None, "the icon removed")
        wait_for(taskbar_buttons, "the taskbar button of the window shown")
        self.assert_typing_reaches_the_server("look")

    def test_a_click_on_the_icon_of_the_window_shown_leaves_it_its_taskbar_button(self):
        program = self.start_wine()
        wid = program.activate()
        icon = wait_for(tray_icon, "the icon after the first activation")
        wait_for(lambda: taskbar_buttons() == [], "the icon standing in for the button")
        x, y = center(icon)
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        wait_for(lambda: tray_icon() is None, "the icon removed")
        wait_for(taskbar_buttons, "the taskbar button back")
        self.assertTrue(mapped(wid))
        # Minimized by its button, it hides into the icon again, and comes back from it.
        run("xdotool", "windowminimize", "--sync", str(wid))
        wait_for(lambda: not mapped(wid), "the window hidden")
        x, y = center(wait_for(tray_icon, "the icon while minimized"))
        run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")
        wait_for(lambda: mapped(wid), "the window back")
        wait_for(taskbar_buttons, "the taskbar button with it")
        self.assert_typing_reaches_the_server("look")

    def test_the_design_rule_at_96_120_and_144_pixels_per_inch(self):
        try:
            for dpi in (96, 120, 144):
                with self.subTest(dpi=dpi):
                    set_resolution(dpi)
                    program = self.start_wine()
                    program.activate()
                    layout = self.layout(program)
                    screenshot(f"windows-{dpi}-dpi.png")
                    self.assertEqual(layout["dpi"], [dpi])
                    self.assertEqual(layout["awareness"], [2])  # per monitor, as the manifest asks
                    # The window keeps its place and outer size in the screen's pixels.
                    self.assertEqual(layout["window"], [192, 156, 870, 640])
                    # Inside it the controls follow the window font's text, except at 96,
                    # where the design holds whatever the font (Wine's measures 12, not 13).
                    text = layout["text"][0] if dpi != 96 else 13
                    panel_x, panel_y, panel_w, panel_h = layout["panel"]
                    inset = scaled(2, text)
                    self.assertEqual(panel_h, scaled(24, text))
                    self.assertEqual(layout["input"],
                                     [panel_x, panel_y + inset, panel_w, panel_h - inset])
                    program.activate()
                    run("xdotool", "key", "alt+F4")
                    self.assertEqual(program.wait_exit(), 0)
                    self.server.stop()
                    self.server = self.program = None
        finally:
            set_resolution(96)

    def test_small_desktops_with_a_taskbar_hold_the_whole_window(self):
        try:
            # Sizes among the display modes Wine 10 offers: it opens its desktop at any other
            # size (a netbook's 1024x600) as large as the X screen.
            for size in ("1280x800", "1024x768", "800x600"):
                with self.subTest(desktop=size):
                    set_virtual_desktop(size)
                    program = self.start_wine()
                    layout = wait_for(lambda: (lambda found: found if "taskbar" in found else
                                               None)(self.layout(program)), "the taskbar")
                    screenshot(f"windows-desktop-{size}.png")
                    width, height = (int(v) for v in size.split("x"))
                    self.assertEqual(layout["monitor"], [0, 0, width, height])
                    x, y, w, h = layout["window"]
                    _, taskbar_top, _, _ = layout["taskbar"]
                    work = layout["work"]
                    print(f"  {size}: window {layout['window']}, work area {work}, taskbar "
                          f"{layout['taskbar']}", flush=True)
                    # The whole window, its input line included, above the taskbar and on
                    # the screen, as large as the design or the work area.
                    self.assertLessEqual(y + h, taskbar_top, layout)
                    self.assertTrue(x >= 0 and y >= 0 and x + w <= width, layout)
                    # Wine 8 reports the work area above the taskbar; Wine 10 the whole
                    # screen, and the program keeps clear of the taskbar itself.
                    room = min(work[1] + work[3], taskbar_top) - work[1]
                    self.assertEqual([w, h], [min(870, work[2]), min(640, room)])
                    input_x, input_y, input_w, input_h = layout["input"]
                    self.assertLessEqual(input_y + input_h, taskbar_top, layout)
                    self.assertLessEqual(input_x + input_w, width, layout)
                    # The icon in Wine's taskbar, and its tip. Wine 10 shows the icon as a window
                    # of its own; Wine 8 draws it, the only one, in the square at the taskbar's
                    # right end. Wine's desktop is one X window, places counted from its corner.
                    bar_x, bar_y, bar_w, bar_h = layout["taskbar"]
                    icon_x, icon_y, icon_w, icon_h = layout.get(
                        "icon", [bar_x + bar_w - bar_h, bar_y, bar_h, bar_h])
                    desktop = geometry([d for d in windows("Wine Desktop$") if mapped(d)][0])
                    self.assert_the_tip_shows(desktop[0] + icon_x + icon_w // 2,
                                              desktop[1] + icon_y + icon_h // 2)
                    program.stop()
                    self.server.stop()
                    self.server = self.program = None
        finally:
            set_virtual_desktop(None)

    def assert_the_tip_shows(self, x, y):
        """The pointer rested on the icon at x, y shows the icon's tip."""
        run("xdotool", "mousemove", "--sync", str(x - 2), str(y), "mousemove", "--sync", str(x),
            str(y))
        wait_for(lambda: "Quelt client" in self.program.probe("tip").splitlines(),
                 "the icon's tip")

    def layout(self, program):
        return {line.split()[0]: [int(v) for v in line.split()[1:]]
                for line in program.probe("layout").splitlines()}


if __name__ == "__main__":
    unittest.main(verbosity=2)
