"""The screen reader itself (Orca with speech on, as a player has it, and braille off; its log
of what it says, which needs no speech server to be written): a server line that arrives while
the player types is said, and the File menu is announced as the menu; the keys that say a line
again, walk the server's lines and copy one are heard through Orca, on a French keyboard too.
Orca starts after the program, as a player may start it. Run in a PID namespace of its own
(Orca will not start while another Orca runs) with the system's Python."""

import os
import re
import signal
import subprocess
import time
import unittest

import pyatspi

from atspi import AtSpiTest, keep_settings_private
from desktop import center, icon_window, mapped, move_to, run, wait_for

# Orca writes its log through Python's buffered file; the player's settings can make it
# line-buffered, so that a test reads what was said as it is said.
CUSTOMIZATIONS = """
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""


# Qt's double-click time (400 ms) and a little: two presses of one key further apart are two.
QT_DOUBLE_CLICK_SECONDS = 0.5

# More than the ten lines the digits reach, with two lines that say nothing (an empty line and
# telnet bytes alone) in the middle.
TELNET_ONLY = r"\xff\xfc\x01"
SESSION = ("The gate creaks.", "A bell tolls.", "Rain falls.", "A dog barks.", "Wind howls.",
           "Snow drifts.", "", TELNET_ONLY, "An owl hoots.", "Thunder rolls.", "A door slams.",
           "Leaves rustle.", "A cart rattles.", "Dawn breaks.")
SAYING = [line for line in SESSION if line not in ("", TELNET_ONLY)]
# The review keys after Alt and what each says: back from the newest to the first and past it,
# forward to the end and past it, the first and the newest from anywhere, and back to the line
# Alt+C copies.
REVIEW_WALK = (
    [("End", SAYING[-1])] + [("Up", line) for line in reversed(SAYING[:-1])] + [("Up", "Top")] +
    [("Down", line) for line in SAYING[1:]] + [("Down", "Bottom"), ("Home", SAYING[0]),
                                               ("Up", "Top"), ("End", SAYING[-1]),
                                               ("Down", "Bottom"), ("Up", SAYING[-2]),
                                               ("Up", SAYING[-3]), ("c", "Copied")])


def clipboard():
    return run("xclip", "-o", "-selection", "clipboard", check=False)


class OrcaTest(AtSpiTest):
    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.dir, "home")
        settings = os.path.join(self.home, ".local/share/orca")
        os.makedirs(settings)
        with open(os.path.join(settings, "orca-customizations.py"), "w") as f:
            f.write(CUSTOMIZATIONS)
        self.said_file = os.path.join(self.dir, "orca.log")
        self.orca = None
        # Orca turns the toolkits' accessibility on as it starts, and the program hears it.
        keep_settings_private()
        pyatspi.Registry.getDesktop(0)  # the accessibility bus up before the program

    def tearDown(self):
        run("setxkbmap", "us")
        if self.orca and self.orca.poll() is None:
            self.orca.send_signal(signal.SIGTERM)
            try:
                self.orca.wait(10)
            except subprocess.TimeoutExpired:
                self.orca.kill()
                self.orca.wait()
        super().tearDown()

    def said(self):
        try:
            with open(self.said_file, errors="replace") as f:
                text = f.read()
        except FileNotFoundError:
            return []
        return re.findall(r"SPEECH OUTPUT: '([^']*)'", text)

    def start_orca(self):
        env = dict(os.environ, HOME=self.home)
        self.orca = subprocess.Popen(["orca", "-e", "speech", "-d", "braille", "--debug-file",
                                      self.said_file], env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        wait_for(lambda: self.said(), "Orca to start", timeout=30)

    def test_a_line_is_said_while_typing_and_the_menu_is_the_menu(self):
        program = self.start()
        wid = program.main_window()
        self.start_orca()
        run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        time.sleep(1.0)
        run("xdotool", "type", "--delay", "150", "loo")
        time.sleep(0.5)
        self.server.command(r"text You see a brass lantern.\r\n")
        wait_for(lambda: any("brass lantern" in s for s in self.said()), "the line said",
                 timeout=15)
        said = [s for s in self.said() if "brass lantern" in s][0]
        self.assertNotRegex(said, r"\d\d:\d\d")  # without the stamp

        before = len(self.said())
        run("xdotool", "keydown", "alt")
        time.sleep(0.3)
        run("xdotool", "key", "f")
        time.sleep(0.3)
        run("xdotool", "keyup", "alt")
        try:
            wait_for(lambda: any("Quit" in s for s in self.said()[before:]),
                     "the menu's item said", timeout=15)
        except AssertionError:
            raise AssertionError(f"Orca said: {self.said()}")
        time.sleep(1.0)  # ticks pass while the menu is open
        opened = self.said()[before:]
        # Not the input line behind the menu ("Command text.").
        self.assertFalse(any(re.search(r"\btext\b", s) for s in opened), opened)
        run("xdotool", "key", "Escape")

    def alt(self, key):
        run("xdotool", "keydown", "alt")
        time.sleep(0.3)
        run("xdotool", "key", key)
        time.sleep(0.3)
        run("xdotool", "keyup", "alt")

    def wait_heard(self, say, text):
        """Repeats say() until Orca says text: the program learns that a reader listens from the
        desktop's accessibility status, which a reader just started may set only a moment after
        it speaks itself, and what the program has to say before then goes unsaid."""
        deadline = time.monotonic() + 30
        while True:
            since = len(self.said())
            say()
            try:
                return wait_for(lambda: [s for s in self.said()[since:] if text in s],
                                f"{text!r} said", timeout=2)
            except AssertionError:
                if time.monotonic() > deadline:
                    raise AssertionError(f"Orca said: {self.said()}")

    def wait_said(self, text, since=0):
        try:
            return wait_for(lambda: [s for s in self.said()[since:] if text in s],
                            f"{text!r} said", timeout=15)[0]
        except AssertionError:
            raise AssertionError(f"Orca said: {self.said()[since:]}")

    def test_no_password_key_nor_telnet_byte_is_spoken_and_alt_3_says_the_third_last_line(self):
        program = self.start()
        wid = program.main_window()
        self.start_orca()
        run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        app = wait_for(self.application, "the program on the accessibility bus")
        command = self.control(app, "Command")
        time.sleep(1.0)
        for line in ("The gate creaks.", "A bell tolls.", "Rain falls."):
            self.server.command(rf"text {line}\r\n")
        self.wait_said("Rain falls.")

        self.server.command(r"text \xff\xfb\x01Password: ")
        prompt = self.wait_said("Password")
        self.assertFalse(set(prompt) & set("\xff\xfb\x01"), prompt)  # "ÿû" is not read out
        wait_for(lambda: b"\xff\xfb\x01Password: " in program.day_file(), "the bytes logged")
        before = len(self.said())
        run("xdotool", "type", "--delay", "150", "oofpkkqmk")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received().endswith(b"oofpkkqmk\r\n"), "the password sent")
        time.sleep(1.5)  # what Orca would say of the keys has been said
        spoken = self.said()[before:]
        self.assertFalse([s for s in spoken if s.strip() in set("oofpkkqmk")], spoken)
        self.assertNotIn("oofpkkqmk", " ".join(spoken))

        self.server.command(r"text \xff\xfc\x01\r\nWelcome.\r\n")
        self.wait_said("Welcome.")
        command = self.control(app, "Command")  # the line is a new object to readers again
        run("xdotool", "type", "--delay", "150", "lo")
        wait_for(lambda: command.queryText().getText(0, -1) == "lo", "the typed text")
        before = len(self.said())
        self.alt("3")  # Welcome., Password:, then the third: Rain falls.
        self.wait_said("Rain falls.", before)
        self.assertEqual(command.queryText().getText(0, -1), "lo")
        self.assertTrue(command.getState().contains(pyatspi.STATE_FOCUSED))
        self.assertNotIn(b"Rain falls.\r\n", self.server.received())

    def said_of(self, since, sayings):
        """What Orca said from since on that is one of sayings, in order (not its key echo). The
        program's announcements come as notifications, to which Orca adds a full stop."""
        bare = {saying.rstrip(".") for saying in sayings}
        said = [s.strip().removeprefix("notification ").rstrip(".") for s in self.said()[since:]]
        return [s for s in said if s in bare]

    def alt_says(self, key, says, sayings):
        before = len(self.said())
        self.alt(key)
        try:
            wait_for(lambda: says.rstrip(".") in self.said_of(before, sayings), f"{says!r} said",
                     timeout=15)
        except AssertionError:
            raise AssertionError(f"Alt+{key}: Orca said {self.said()[before:]}") from None

    def start_with_orca(self):
        """The program with Orca started after it, the keyboard in its input line ("Command")."""
        program = self.start()
        wid = program.main_window()
        self.start_orca()
        run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        app = wait_for(self.application, "the program on the accessibility bus")
        command = self.control(app, "Command")
        wait_for(lambda: command.getState().contains(pyatspi.STATE_FOCUSED), "the input's focus")
        return command

    def start_session(self, lines):
        """The program with Orca, "lo" typed in its input line after the server's lines."""
        command = self.start_with_orca()
        self.server.command("text " + "".join(line + r"\r\n" for line in lines))
        # Alt+End says the newest line and leaves the review at the end, where it starts.
        self.wait_heard(lambda: self.alt("End"), SAYING[-1])
        run("xdotool", "type", "--delay", "150", "lo")
        wait_for(lambda: command.queryText().getText(0, -1) == "lo", "the typed text")
        return command

    def assert_kept_and_nothing_sent(self, command):
        self.assertEqual(command.queryText().getText(0, -1), "lo")
        self.assertTrue(command.getState().contains(pyatspi.STATE_FOCUSED))
        self.assertEqual(self.server.received(), b"")

    def test_the_review_keys_walk_the_servers_lines_and_copy_the_reviewed_one(self):
        command = self.start_session(SESSION)
        sayings = set(SAYING) | {"Top", "Bottom", "Copied"}
        start = len(self.said())
        for key, says in REVIEW_WALK:
            self.alt_says(key, says, sayings)
        wait_for(lambda: clipboard() == SAYING[-3], "the reviewed line copied")
        # Each key said its line once and nothing else of the session's.
        self.assertEqual(self.said_of(start, sayings),
                         [says.rstrip(".") for _, says in REVIEW_WALK])
        self.assert_kept_and_nothing_sent(command)

        # A line sent brings the review back to the end: past the newest, and the newest next.
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == b"lo\r\n", "the typed line sent")
        self.alt_says("Down", "Bottom", sayings)
        self.alt_says("Up", SAYING[-1], sayings)
        self.assertEqual(self.server.received(), b"lo\r\n")

    def test_on_a_french_keyboard_alt_and_the_first_digit_row_key_says_and_copies(self):
        run("setxkbmap", "fr")
        command = self.start_session(SESSION)
        newest = SAYING[-1].rstrip(".")
        sayings = {newest, "Copied"}
        before = len(self.said())
        self.alt("ampersand")
        wait_for(lambda: self.said_of(before, sayings) == [newest], "the newest line said",
                 timeout=15)
        self.assertNotEqual(clipboard(), SAYING[-1])  # one press copies nothing
        time.sleep(QT_DOUBLE_CLICK_SECONDS)  # the next press is a first one
        before = len(self.said())
        run("xdotool", "keydown", "alt")
        run("xdotool", "key", "ampersand", "ampersand")
        run("xdotool", "keyup", "alt")
        # The second press's "Copied" can come while Orca is still to read the first press's
        # line from the announcement, whose name by then is "Copied": Orca says "Copied" twice.
        try:
            wait_for(lambda: self.said_of(before, sayings)[-1:] == ["Copied"], "Copied said",
                     timeout=15)
        except AssertionError:
            raise AssertionError(f"Orca said: {self.said()[before:]}") from None
        wait_for(lambda: clipboard() == SAYING[-1], "the newest line on the clipboard")
        self.assert_kept_and_nothing_sent(command)

    def test_a_line_asked_for_is_said_though_the_next_tick_brings_lines(self):
        command = self.start_with_orca()
        self.wait_heard(lambda: self.server.command(r"text Calm.\r\n"), "Calm.")
        for attempt in range(3):
            for line in (f"Wind {attempt}.", f"Snow {attempt}."):
                self.server.command(rf"text {line}\r\n")
            self.wait_said(f"Snow {attempt}.")
            before = len(self.said())
            # Alt+2, and the server's next line at once: its tick comes within the tick's
            # 100 ms, while the reader is still to read the line asked for.
            run("xdotool", "keydown", "alt")
            run("xdotool", "key", "2")
            self.server.command(rf"text Rain {attempt}.\r\n")
            run("xdotool", "keyup", "alt")
            self.wait_said(f"Rain {attempt}.", before)
            self.wait_said(f"Wind {attempt}.", before)
            # The next attempt's Alt+2 must not be this one's second press, which copies.
            time.sleep(QT_DOUBLE_CLICK_SECONDS)

    def test_back_from_the_icon_the_input_line_is_said(self):
        program = self.start()
        wid = program.main_window()
        self.start_orca()
        run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        wait_for(icon_window, "the icon")
        time.sleep(1.0)
        run("xdotool", "windowminimize", str(wid))
        wait_for(lambda: not mapped(wid), "the window hidden")
        before = len(self.said())
        # At once: within the 400 ms in which Qt's X11 platform waits for a focus to come back.
        move_to(*center(wait_for(icon_window, "the icon")), "click", "1")
        wait_for(lambda: mapped(wid), "the window back")
        # Where the keys now go, as a player who cannot see the window must learn it. (Orca
        # names the window again only when it took the window for gone, which varies.)
        self.wait_said("Command", before)
        run("xdotool", "type", "--delay", "150", "look")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received().endswith(b"look\r\n"), "the typed line sent")


if __name__ == "__main__":
    unittest.main(verbosity=2)
