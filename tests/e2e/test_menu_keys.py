"""The menu bar from the keyboard, as a player meets it with a line half typed: a tap of Alt gives
the menu bar the keyboard and the poll tick leaves it there, the arrow keys walk the File menu,
and Escape (or Alt again) hands the keyboard back to the input line with the typed text as it
was, so that what is typed next is added to it. Read through the accessibility bus (AT-SPI, on a
private session bus); run with the system's Python, which has pyatspi."""

import unittest

import pyatspi

from atspi import AtSpiTest, find
from desktop import run, wait_for


class MenuKeysTest(AtSpiTest):
    def setUp(self):
        super().setUp()
        self.lines = 0

    def focused(self, name):
        self.pump()
        node = find(self.app, lambda n: n.name == name)
        return bool(node) and node.getState().contains(pyatspi.STATE_FOCUSED)

    def quit_shown(self):
        self.pump()
        return bool(find(self.app, lambda n: n.name == "Quit" and
                         n.getRole() == pyatspi.ROLE_MENU_ITEM and
                         n.getState().contains(pyatspi.STATE_SHOWING)))

    def ticks_pass(self, count=3):
        """Waits until the poll tick has run count times more: each tick shows a line the server
        sent only after the one before was on the pane."""
        for _ in range(count):
            self.lines += 1
            self.server.command(rf"text Tick line {self.lines}.\r\n")
            wait_for(lambda: f"Tick line {self.lines}." in self.pane.queryText().getText(0, -1),
                     f"tick line {self.lines} on the pane")

    def start_with_a_line_typed(self):
        program = self.start()
        program.main_window()
        self.app = wait_for(self.application, "the program on the accessibility bus")
        self.pane = self.control(self.app, "Game output")
        self.command = self.control(self.app, "Command")
        wait_for(lambda: self.focused("Command"), "the input's focus")
        run("xdotool", "type", "--delay", "20", "look")
        wait_for(lambda: self.command.queryText().getText(0, -1) == "look", "the typed text")

    def assert_the_menu_bar_keeps_the_keyboard(self):
        self.ticks_pass()
        self.assertFalse(self.focused("Command"), "a tick took the keyboard from the menu bar")

    def assert_the_line_goes_on(self):
        wait_for(lambda: self.focused("Command"), "the keyboard back in the input line")
        self.assertEqual(self.command.queryText().getText(0, -1), "look")
        run("xdotool", "type", "--delay", "20", " north")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == b"look north\r\n", "the whole line sent")
        self.assertEqual(self.server.received(), b"look north\r\n")

    def test_alt_the_arrows_and_escape_walk_the_menu_and_keep_the_line(self):
        self.start_with_a_line_typed()
        run("xdotool", "key", "alt")
        self.assert_the_menu_bar_keeps_the_keyboard()

        run("xdotool", "key", "Down")  # opens File, the menu bar's only menu
        wait_for(self.quit_shown, "File's Quit on the screen")
        self.ticks_pass()
        self.assertTrue(self.quit_shown(), "the menu closed under the player's keys")

        # Escape closes the menu back to the menu bar's keyboard mode; a second leaves it.
        run("xdotool", "key", "Escape")
        wait_for(lambda: not self.quit_shown(), "the File menu closed")
        self.assert_the_menu_bar_keeps_the_keyboard()
        run("xdotool", "key", "Escape")
        self.assert_the_line_goes_on()

    def test_alt_tapped_twice_returns_to_the_line(self):
        self.start_with_a_line_typed()
        run("xdotool", "key", "alt")
        self.assert_the_menu_bar_keeps_the_keyboard()
        run("xdotool", "key", "alt")
        self.assert_the_line_goes_on()


if __name__ == "__main__":
    unittest.main(verbosity=2)
