"""Alt and the digit row's keys on the keyboards players have: on a French keyboard (AZERTY) that
row gives "&", "é" and the like without Shift, on a German one (QWERTZ) and on Dvorak the digits.
The keys are taken by their place, as the Windows program takes them: Alt with the key of 1 says
the newest line, pressed twice at once copies it (read back from the clipboard with xclip), and
types nothing into the input line, whose line then goes out as it was typed."""

import unittest

from desktop import DesktopTest, run, wait_for


def clipboard():
    return run("xclip", "-o", "-selection", "clipboard", check=False)


class KeyboardLayoutsTest(DesktopTest):
    def tearDown(self):
        run("setxkbmap", "us")
        super().tearDown()

    def assert_the_digit_rows_keys_say_and_copy(self, layout, one, two):
        """layout: setxkbmap's arguments; one, two: the keys of the digit row's 1 and 2 as the
        layout names them."""
        run("setxkbmap", *layout)
        self.start()
        self.program.main_window()
        self.server.command(r"text The troll waits.\r\nA bell rings.\r\n")
        wait_for(lambda: b"A bell rings." in self.program.day_file(), "the lines shown")
        run("xdotool", "type", "--delay", "20", "lo")
        run("xdotool", "key", f"alt+{one}", f"alt+{one}")
        wait_for(lambda: clipboard() == "A bell rings.", "the newest line copied")
        run("xdotool", "key", f"alt+{two}", f"alt+{two}")
        wait_for(lambda: clipboard() == "The troll waits.", "the line before copied")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == b"lo\r\n", "the typed line alone")
        self.assertEqual(self.server.received(), b"lo\r\n")

    def test_french(self):
        self.assert_the_digit_rows_keys_say_and_copy(("fr",), "ampersand", "eacute")

    def test_german(self):
        self.assert_the_digit_rows_keys_say_and_copy(("de",), "1", "2")

    def test_dvorak(self):
        self.assert_the_digit_rows_keys_say_and_copy(("us", "dvorak"), "1", "2")


if __name__ == "__main__":
    unittest.main(verbosity=2)
