"""The Windows program (Quelt.exe, under Wine) in the cases of test_cut_short.py: a password prompt
that ends before Enter, a line typed after the link is gone, File > Quit with a day file that
cannot be written. Its input line is read with the probe (its password character and its
text)."""

import unittest

import test_windows
from desktop import DesktopTest, run, wait_for
from test_cut_short import CutShortCases
from test_windows import WineProgram, activate, error_box, open_file_menu


class WindowsCutShortTest(CutShortCases, DesktopTest):
    # The Windows cases' prefix, without their tests.
    setUpClass = classmethod(test_windows.WindowsProgramTest.setUpClass.__func__)
    tearDownClass = classmethod(test_windows.WindowsProgramTest.tearDownClass.__func__)

    def launch(self, directory):
        return WineProgram(directory, server=self.server)

    def ready(self):
        self.focus_input()

    def focus_input(self):
        wait_for(lambda: self.program.probe("focus").strip() == "input", "the focus in the input")
        self.program.activate()  # the program's own focus is set; X's follows the activation

    def input_line(self):
        # What the screen shows: the password character for each character while one is set.
        mask, _, text = wait_for(lambda: self.program.probe("input"), "the input line").partition(
            " ")
        return (True, chr(int(mask)) * len(text)) if int(mask) else (False, text)

    def box_text(self):
        wait_for(error_box, "the error box")
        return wait_for(lambda: self.program.probe("box"), "the error box's text")

    def dismiss_box(self):
        activate(wait_for(error_box, "the error box"))
        run("xdotool", "key", "Return")
        wait_for(lambda: error_box() is None, "the error box to close")

    def box_shown(self):
        return error_box() is not None

    def quit_from_the_menu(self):
        self.program.activate()
        open_file_menu()
        run("xdotool", "key", "q")


if __name__ == "__main__":
    unittest.main(verbosity=2)
