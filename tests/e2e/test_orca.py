"""The screen reader itself (Orca, speech and braille off, its log of what it would say): a
server line that arrives while the player types is said, and the File menu is announced as the
menu. Orca starts after the program, as a player may start it. Run in a PID namespace of its own
(Orca will not start while another Orca runs) with the system's Python."""

import os
import re
import signal
import subprocess
import time
import unittest

import pyatspi

from desktop import DesktopTest, run, wait_for

# Orca writes its log through Python's buffered file; the player's settings can make it
# line-buffered, so that a test reads what was said as it is said.
CUSTOMIZATIONS = """
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
"""


class OrcaTest(DesktopTest):
    def setUp(self):
        super().setUp()
        self.home = os.path.join(self.dir, "home")
        settings = os.path.join(self.home, ".local/share/orca")
        os.makedirs(settings)
        with open(os.path.join(settings, "orca-customizations.py"), "w") as f:
            f.write(CUSTOMIZATIONS)
        self.said_file = os.path.join(self.dir, "orca.log")
        self.orca = None
        pyatspi.Registry.getDesktop(0)  # the accessibility bus up before the program

    def tearDown(self):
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
        self.orca = subprocess.Popen(["orca", "-d", "speech", "-d", "braille", "--debug-file",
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


if __name__ == "__main__":
    unittest.main(verbosity=2)
