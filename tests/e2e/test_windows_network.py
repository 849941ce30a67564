"""The Windows program (Quelt.exe, under Wine, whose sockets are the host's) on the networks of
test_network.py: a silent first address, a name server that never answers, an idle link that
dies, a line and a farewell sent into a dead link. A line sent into a dead link is bounded by
TCP_MAXRT, which Wine does not pass on to the host's socket: there the test's own network
namespace bounds the host's retransmissions instead, so those cases take seconds, and check what
the program makes of the dead link, not its limit."""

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

    def shorten_retransmissions(self):
        """Some 13 s of retransmissions before the host gives a link up, in this namespace alone,
        instead of the 15 minutes it would wait without the TCP_MAXRT that Wine does not pass
        on."""
        with open("/proc/sys/net/ipv4/tcp_retries2") as f:
            before = f.read().strip()
        subprocess.run(["sysctl", "-qw", "net.ipv4.tcp_retries2=5"], check=True)
        self.addCleanup(subprocess.run, ["sysctl", "-qw", f"net.ipv4.tcp_retries2={before}"])

    def test_a_line_sent_into_a_cut_link_is_reported(self):
        self.shorten_retransmissions()
        super().test_a_line_sent_into_a_cut_link_is_reported()

    def test_a_farewell_into_a_dead_link_closes_by_the_second_close(self):
        self.shorten_retransmissions()
        super().test_a_farewell_into_a_dead_link_closes_by_the_second_close()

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
