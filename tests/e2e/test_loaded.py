"""The designed place on a machine whose every core is busy: the window manager frames the window
late, and the program still puts the frame where it belongs. It loads every core, so it runs
alone."""

import os
import subprocess
import sys
import time
import unittest

from desktop import DESIGN, DesktopTest, outer_geometry, run, wait_for
from test_session import wait_for_design


class LoadedTest(DesktopTest):
    def test_the_designed_place_holds_on_a_loaded_machine_and_a_users_move_is_kept(self):
        # Busy loops on every core, each ending by itself, so the window manager settles slowly.
        spin = "import time\nend = time.monotonic() + 60\nwhile time.monotonic() < end: pass"
        hogs = [subprocess.Popen([sys.executable, "-c", spin]) for _ in range(os.cpu_count() or 2)]
        try:
            program = self.start()
            wid = program.main_window()
            wait_for_design(wid, timeout=30)
        finally:
            for hog in hogs:
                hog.kill()
                hog.wait()
        time.sleep(1.0)  # what a late window manager might still change, it has changed by now
        self.assertEqual(outer_geometry(wid)[0], DESIGN)

        # Moved by someone else than the window manager's first framing: the window stays there.
        run("xdotool", "windowmove", "--sync", str(wid), "300", "250")
        wait_for(lambda: outer_geometry(wid)[0][:2] != (192, 156), "the window to move")
        moved = outer_geometry(wid)[0]
        time.sleep(1.0)
        self.assertEqual(outer_geometry(wid)[0], moved)
        self.assertEqual(moved[2:], (870, 640))


if __name__ == "__main__":
    unittest.main(verbosity=2)
