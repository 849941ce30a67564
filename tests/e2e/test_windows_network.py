"""The Windows program (Quelt.exe, under Wine, whose sockets are the host's) on the networks of
test_network.py: a silent first address, a name server that never answers, an idle link that
dies. A line sent into a dead link is bounded by TCP_MAXRT, which Wine does not pass on to the
host's socket, so that case is left to Windows itself."""

import subprocess
import unittest

import test_windows
from desktop import run, wait_for
from test_network import NetworkCases
from test_windows import WineProgram, activate, error_box


class WindowsNetworkTest(NetworkCases, test_windows.WindowsProgramTest):
    slow_start = True  # Wine's
    # Windows says WSAETIMEDOUT; Wine hands the program the host's time-out as an orderly close.
    dead_link_texts = ("Socket Error # 10060\r\nConnection timed out.",
                       "Connection Closed Gracefully.")

    def launch(self, directory):
        # Each launch starts Wine's server anew, so that every start takes as long.
        subprocess.run(["wineserver", "-k"], env=test_windows.WINE, check=False)
        return WineProgram(directory, server=self.server)

    type_line = test_windows.WindowsProgramTest.type_line

    def test_a_line_sent_into_a_cut_link_is_reported(self):
        self.skipTest("Wine does not pass TCP_MAXRT on to the host's socket")

    def box_shown(self):
        return error_box() is not None

    def error_box_text(self):
        wait_for(error_box, "the error box")
        return wait_for(lambda: self.program.probe("box"), "the error box's text")

    def dismiss_box(self):
        activate(wait_for(error_box, "the error box"))
        run("xdotool", "key", "Return")
        wait_for(lambda: error_box() is None, "the error box to close")

    def close_window(self):
        self.program.activate()
        run("xdotool", "key", "alt+F4")


if __name__ == "__main__":
    unittest.main(verbosity=2)
