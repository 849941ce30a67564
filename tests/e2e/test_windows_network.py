"""The Windows program (Quelt.exe, under Wine, whose sockets are the host's) on the networks of
test_network.py: a silent first address, a name server that never answers, a link that dies."""

import shutil
import tempfile
import time
import unittest

import test_windows
from desktop import GameServer, run, wait_for
from test_network import NetworkCases
from test_windows import WineProgram, activate, error_box


class WindowsNetworkTest(NetworkCases, test_windows.WindowsProgramTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        # Wine's own start is most of a session's beginning: measured once, with nothing silent.
        directory = tempfile.mkdtemp(prefix="quelt-e2e-")
        server = GameServer(directory)
        launched = time.monotonic()
        program = WineProgram(directory, server=server)
        try:
            server.wait_connected()
            cls.start_time = time.monotonic() - launched
        finally:
            program.stop()
            server.stop()
            shutil.rmtree(directory, ignore_errors=True)
        print(f"\nQuelt.exe connects {cls.start_time:.2f} s after its launch, nothing silent")

    def launch(self, directory):
        return WineProgram(directory, server=self.server)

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
