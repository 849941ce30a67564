"""What the player typed when the session changes under it, on both programs (the Windows one in
test_windows_cut_short.py): a password prompt that ends before Enter (the server's WONT ECHO, a
close, a reset) leaves nothing of the secret to send, log, show or bring back; a line typed after
the server closed is reported and not logged as sent; File > Quit with a day file that cannot be
written still says the farewell and ends the program. Linux's input line is read as a screen
reader reads it, on a private session bus: run with the system's Python, which has pyatspi."""

import os
import subprocess
import tempfile
import unittest

import pyatspi
from gi.repository import GLib

from atspi import AtSpiTest, find
from desktop import (GameServer, Program, dismiss_error_box, error_box, file_lines,
                     open_file_menu, run, wait_for)

SECRET = "hunter2"
PROMPT = b"\xff\xfb\x01Password: "  # IAC WILL ECHO: the server will not show what is typed
# How a prompt ends before Enter: the server's script command, and whether the link is gone.
PROMPT_ENDINGS = (("the server's WONT ECHO", "send fffc01", False),
                  ("the server's close", "close", True),
                  ("the server's reset", "reset", True))
LINK_ENDINGS = (("close", "close"), ("reset", "reset"))


class CutShortCases:
    """The cases, for a program that a subclass starts and reads."""

    def launch(self, directory):
        """The program, started in directory."""
        raise NotImplementedError

    def ready(self):
        """Waits until the window is shown and the keys go to its input line."""
        raise NotImplementedError

    def focus_input(self):
        """Makes the keys go to the input line again (after a box, a menu)."""
        raise NotImplementedError

    def input_line(self):
        """Whether the input line hides what is typed, and what it shows."""
        raise NotImplementedError

    def box_text(self):
        raise NotImplementedError

    def dismiss_box(self):
        raise NotImplementedError

    def box_shown(self):
        raise NotImplementedError

    def quit_from_the_menu(self):
        raise NotImplementedError

    def start_session(self):
        """A session of its own: the server and the program in a directory of their own, the
        window shown and the keys going to its input line."""
        directory = tempfile.mkdtemp(dir=self.dir)
        self.server = GameServer(directory)
        self.program = self.launch(directory)
        self.server.wait_connected()
        self.ready()
        return self.program

    def shown(self):
        """What the input line shows now, kept among everything it was seen to show."""
        masked, text = self.input_line()
        self.seen.append(text)
        return masked, text

    def assert_never_shown_in_the_clear(self):
        self.assertEqual([t for t in self.seen if SECRET in t], [], "the secret on the screen")

    def keys(self, *keys):
        run("xdotool", "key", *keys)

    def type(self, text):
        run("xdotool", "type", "--delay", "10", text)

    def make_read_only(self, path):
        """The day file made unwritable, to root too (both programs run as root here)."""
        if subprocess.run(["chattr", "+i", path], capture_output=True).returncode != 0:
            self.skipTest("this file system cannot make a file immutable")
        self.addCleanup(subprocess.run, ["chattr", "-i", path])

    def day_path(self):
        logs = [f for f in os.listdir(self.program.directory) if f.endswith(".log")]
        return os.path.join(self.program.directory, sorted(logs)[-1])

    def test_a_password_prompt_that_ends_before_enter_leaves_nothing_of_the_secret(self):
        for ending, command, link_gone in PROMPT_ENDINGS:
            with self.subTest(ending=ending):
                self.seen = []
                try:
                    self.prompt_ends_before_enter(command, link_gone)
                finally:
                    self.end_session()

    def prompt_ends_before_enter(self, command, link_gone):
        program = self.start_session()
        self.server.command("send " + PROMPT.hex())
        wait_for(lambda: self.shown()[0], "the input line masked for the prompt")
        self.type(SECRET)
        masked, text = wait_for(lambda: (lambda s: s if len(s[1]) == len(SECRET) else None)(
            self.shown()), "the secret typed")
        self.assertTrue(masked)
        self.assertNotIn(SECRET, text)

        self.server.command(command)
        if link_gone:
            print(f"\n  the box: {self.box_text()!r}")
            self.dismiss_box()
        masked, text = wait_for(lambda: (lambda s: s if not s[0] else None)(self.shown()),
                                "the input line unmasked")
        self.assertEqual(text, "", "the input line once the prompt ended")
        logged = program.day_file()
        self.assertNotIn(SECRET.encode(), logged)

        # Nothing for undo to bring back, nothing for Enter to send, nothing in the history;
        # the line typed last shows alone once every key before it was taken.
        self.focus_input()
        self.keys("ctrl+z")
        self.shown()
        self.keys("Return")
        self.keys("Up")
        self.type("look")
        try:
            wait_for(lambda: self.shown()[1] == "look", "the line typed after the keys",
                     timeout=15)
        except AssertionError:
            raise AssertionError(f"after Ctrl+Z, Enter and Up the input line shows "
                                 f"{self.shown()[1]!r}; the box: "
                                 f"{self.box_shown() and self.box_text()!r}") from None
        self.assertFalse(self.box_shown(), "a box for an empty line")
        self.assert_never_shown_in_the_clear()
        if link_gone:
            self.assertEqual(program.day_file(), logged)
            self.assertEqual(self.server.received(), b"")
        else:
            self.keys("Return")
            wait_for(lambda: self.server.received().endswith(b"\r\n"), "the line on the wire")
            self.assertEqual(self.server.received(), b"look\r\n")
            wait_for(lambda: file_lines(program.day_file())[-1:] == [b"look"],
                     "the line in the day file")
            self.assertNotIn(SECRET.encode(), program.day_file())
            # A stamp alone is a secret line sent: there was none.
            self.assertNotIn(b"", file_lines(program.day_file()))

    def test_a_line_typed_after_the_link_is_gone_is_reported_and_not_logged(self):
        for ending, command in LINK_ENDINGS:
            with self.subTest(ending=ending):
                try:
                    program = self.start_session()
                    self.server.command(r"text Welcome.\r\n")
                    wait_for(lambda: file_lines(program.day_file()) == [b"Welcome."],
                             "the greeting in the day file")
                    self.server.command(command)
                    self.box_text()
                    self.dismiss_box()
                    self.focus_input()
                    self.type("look")
                    wait_for(lambda: self.input_line()[1] == "look", "the line typed")
                    self.keys("Return")
                    self.assertEqual(self.box_text(), "Not Connected.")
                    self.dismiss_box()
                    self.assertEqual(file_lines(program.day_file()), [b"Welcome."])
                    self.assertEqual(self.server.received(), b"")
                finally:
                    self.end_session()

    def test_file_quit_with_a_day_file_that_cannot_be_written_still_says_goodbye(self):
        program = self.start_session()
        self.server.command(r"text before\r\n")
        wait_for(lambda: file_lines(program.day_file()) == [b"before"], "the first line")
        self.make_read_only(self.day_path())
        self.quit_from_the_menu()
        self.assertIn("File access denied", self.box_text())
        self.dismiss_box()
        try:
            self.assertEqual(program.wait_exit(), 0)
        except subprocess.TimeoutExpired:
            self.fail(f"the window stays after File > Quit; the box: "
                      f"{self.box_shown() and self.box_text()!r}; the server got "
                      f"{self.server.received()!r}")
        wait_for(lambda: self.server.received().endswith(b"quit\r\n"), "the farewell on the wire",
                 timeout=5)
        self.assertEqual(self.server.received(), b"Quit\r\nquit\r\n")
        self.assertEqual(file_lines(program.day_file()), [b"before"])

    def end_session(self):
        for running in (self.program, self.server):
            if running:
                running.stop()
        self.program = self.server = None


class CutShortTest(CutShortCases, AtSpiTest):
    """The Linux program; its input line read through the accessibility bus."""

    def launch(self, directory):
        return Program(directory)

    def ready(self):
        self.program.main_window()
        self.focus_input()

    def focus_input(self):
        run("xdotool", "windowactivate", "--sync", str(self.program.main_window()), check=False)
        wait_for(lambda: (lambda c: c and c.getState().contains(pyatspi.STATE_FOCUSED))(
            self.command_line()), "the input line's focus")

    def command_line(self):
        app = self.application()
        return app and find(app, lambda n: n.name == "Command")

    def input_line(self):
        return wait_for(self.read_input_line, "the input line on the accessibility bus")

    def read_input_line(self):
        # The line is made anew as a password field and back: the one there now, read again when
        # it went away meanwhile. A password field tells its length and none of its text: the
        # screen shows a bullet a character.
        try:
            line = self.command_line()
            if not line:
                return None
            text = line.queryText()
            if line.getRole() == pyatspi.ROLE_PASSWORD_TEXT:
                return True, "\u2022" * text.characterCount
            return False, text.getText(0, -1)
        except GLib.GError as error:
            if "No such object" in str(error):
                return None
            raise

    def box_text(self):
        """The box's text as a screen reader reads it: the box's label."""
        wait_for(error_box, "the error box")

        def said():
            app = self.application()
            label = app and find(app, lambda n: n.getRoleName() == "label" and n.name)
            return label and label.name
        return wait_for(said, "the error box's text")

    def dismiss_box(self):
        dismiss_error_box()

    def box_shown(self):
        return error_box() is not None

    def quit_from_the_menu(self):
        run("xdotool", "windowactivate", "--sync", str(self.program.main_window()), check=False)
        open_file_menu()
        run("xdotool", "key", "q")


if __name__ == "__main__":
    unittest.main(verbosity=2)
