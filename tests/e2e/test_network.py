"""The built program on networks like the players': a name whose first address is silent (a
broken IPv6 route), a name server that never answers, and a link that dies after the greeting
(a router that forgot the connection, a pulled cable). The packets are dropped by nftables rules
of the test's own, in the test's private network namespace; the name's addresses come from a
hosts file (and an address order) mounted in the test's private mount namespace.

The tests whose link dies wait for the program's keepalive to give up (some 105 s): label long,
each a test of its own (see CMakeLists.txt). Once the link is dead, the window closes by the
second close at most, a farewell that finds the link dead included."""

import os
import socket
import subprocess
import sys
import tempfile
import time
import unittest

from atspi import AtSpiTest, find
from desktop import GameServer, Program, dismiss_error_box, error_box, file_lines, run, wait_for

LOCALHOST_BOTH = "::1 localhost\n127.0.0.1 localhost\n"  # Debian's own hosts file
IPV4_FIRST = "precedence ::ffff:0:0/96 100\n"  # gai.conf: IPv4 before IPv6


def nft(*rules):
    """Adds rules to a table of the test's own that drop what they match. Loopback's packets pass
    both hooks: dropped where they arrive ("in"), they are lost as on a network, where a drop on
    the way out would tell the sender at once."""
    script = ("table inet quelt_test {\n"
              " chain out { type filter hook output priority 0; policy accept; }\n"
              " chain in { type filter hook input priority 0; policy accept; }\n}\n")
    script += "".join(f"add rule inet quelt_test {r} drop\n" for r in rules)
    subprocess.run(["nft", "-f", "-"], input=script, text=True, check=True)


class NetworkCases:
    """The cases, for a program that a subclass launches and whose error box it reads."""

    def launch(self, directory):
        raise NotImplementedError

    def error_box_text(self):
        raise NotImplementedError

    def box_shown(self):
        return error_box() is not None

    def type_line(self, text):
        run("xdotool", "type", "--delay", "10", text)
        run("xdotool", "key", "Return")

    def dismiss_box(self):
        dismiss_error_box()

    def setUp(self):
        super().setUp()
        self.addCleanup(subprocess.run, ["nft", "delete", "table", "inet", "quelt_test"],
                        capture_output=True)

    def mount_file(self, target, text):
        """Puts text over a system file for this test's namespace, until the test ends."""
        fd, path = tempfile.mkstemp(dir=self.dir)
        with os.fdopen(fd, "w") as f:
            f.write(text)
        subprocess.run(["mount", "--bind", path, target], check=True)
        self.addCleanup(subprocess.run, ["umount", target], check=True)

    def start_timed(self, address, directory):
        """Starts the server and the program; the time from the launch to the connection."""
        self.server = GameServer(directory, address=address)
        launched = time.monotonic()
        self.program = self.launch(directory)
        self.server.wait_connected()
        return time.monotonic() - launched

    # Whether the program's own start is long enough to count against the time limits.
    slow_start = False
    # What the box says of a link that died: the system's time-out.
    dead_link_texts = ("Socket Error # 110\r\nConnection timed out.",)

    def end_session(self):
        for part in (self.program, self.server):
            if part:
                part.stop()
        self.server = self.program = None
        subprocess.run(["nft", "delete", "table", "inet", "quelt_test"], capture_output=True)

    def baseline(self, address):
        """How long the program takes from its launch to its connection when nothing is silent:
        its own start, measured as the silent case will be (Wine's, for one, varies)."""
        try:
            return self.start_timed(address, tempfile.mkdtemp(dir=self.dir))
        finally:
            self.end_session()

    def test_a_silent_first_address_gives_way_to_the_next_in_either_order(self):
        self.mount_file("/etc/hosts", LOCALHOST_BOTH)
        for first, answering, silent in (("::1", "127.0.0.1", "ip6 daddr ::1"),
                                         ("127.0.0.1", "::1", "ip daddr 127.0.0.1")):
            with self.subTest(first=first):
                if first == "127.0.0.1":
                    self.mount_file("/etc/gai.conf", IPV4_FIRST)
                order = subprocess.run([sys.executable, "-c", "import socket; print(socket."
                                        "getaddrinfo('localhost', 4000, type=1)[0][4][0])"],
                                       capture_output=True, text=True).stdout.strip()
                self.assertEqual(order, first, "the name's first address")
                try:
                    start = self.baseline(answering)
                    nft(f"in {silent} tcp dport 4000")
                    took = self.start_timed(answering, tempfile.mkdtemp(dir=self.dir))
                    print(f"\nfirst address {first} silent: connected to {answering} in "
                          f"{took:.2f} s, {start:.2f} s with nothing silent")
                    self.assertLess(took, start + 1.0)
                    self.program.main_window()
                    self.server.command(r"text Welcome.\r\n")
                    wait_for(lambda: file_lines(self.program.day_file()) == [b"Welcome."],
                             "the greeting in the day file")
                    self.assert_typing_reaches_the_server("look")
                finally:
                    self.end_session()

    def test_a_name_server_that_never_answers_is_reported_within_the_limit(self):
        start = self.baseline("127.0.0.1") if self.slow_start else 0.0
        # localhost goes to the name server; the machine's own name stays known (Wine asks
        # for it as it starts).
        self.mount_file("/etc/hosts", f"127.0.0.1 {socket.gethostname()}\n")
        self.mount_file("/etc/resolv.conf", "nameserver 127.0.0.1\n")
        # A name server that takes every question and answers none.
        silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        silent.bind(("127.0.0.1", 53))
        self.addCleanup(silent.close)
        launched = time.monotonic()
        self.program = self.launch(self.dir)
        wait_for(self.box_shown, "the error box")
        took = time.monotonic() - launched
        text = self.error_box_text()
        print(f"\nthe name server's silence reported after {took:.1f} s")
        self.assertIn("Connect timed out.", text)
        self.assertLess(took, 5.0 + 2.0 + start)  # the limit, and its own start
        self.dismiss_box()
        self.assertEqual(self.program.wait_exit(), 0)

    def cut_the_link(self):
        """From now on every packet to and from the server's port is lost, both ways."""
        nft("in tcp dport 4000", "in tcp sport 4000")

    def assert_reported_within_two_minutes(self, since):
        text = wait_for(lambda: self.box_shown() and self.error_box_text(),
                        "the dead link reported", timeout=130, interval=1.0)
        took = time.monotonic() - since
        print(f"\nthe dead link reported after {took:.0f} s: {text!r}")
        self.assertIn(text, self.dead_link_texts)
        self.assertLess(took, 120)
        self.dismiss_box()

    def begin(self):
        """A session under way: the window shown and the greeting in the day file."""
        self.start_timed("127.0.0.1", self.dir)
        self.program.main_window()
        self.server.command(r"text Welcome.\r\n")
        wait_for(lambda: file_lines(self.program.day_file()) == [b"Welcome."], "the greeting")
        return self.program

    def assert_closes_by_the_second_close(self):
        """Once the link is dead the first close closes the window or shows one box (a farewell
        that found the link dead), and the next close closes it."""
        self.close_window()
        wait_for(lambda: self.program.process.poll() is not None or self.box_shown(),
                 "the window closed, or a box")
        if self.program.process.poll() is None:
            print(f"\nthe first close's box: {self.error_box_text()!r}")
            self.dismiss_box()
            self.close_window()
        try:
            self.assertEqual(self.program.wait_exit(), 0)
        except subprocess.TimeoutExpired:
            self.fail(f"the window stays after the second close; the box: "
                      f"{self.box_shown() and self.error_box_text()!r}")

    def test_a_link_cut_while_idle_is_reported_and_the_day_file_kept(self):
        program = self.begin()
        self.cut_the_link()
        self.assert_reported_within_two_minutes(time.monotonic())
        self.assertEqual(file_lines(program.day_file()), [b"Welcome."])
        self.assert_closes_by_the_second_close()  # nothing left to say goodbye to

    def test_a_line_sent_into_a_cut_link_is_reported(self):
        program = self.begin()
        self.cut_the_link()
        cut = time.monotonic()
        self.type_line("north")
        wait_for(lambda: file_lines(program.day_file()) == [b"Welcome.", b"north"],
                 "the line in the day file")
        self.assert_reported_within_two_minutes(cut)
        self.assert_closes_by_the_second_close()

    def test_a_farewell_into_a_dead_link_closes_by_the_second_close(self):
        program = self.begin()
        nft("in tcp dport 4000")  # what the program sends is lost; the server's lines still come
        self.type_line("north")  # never acknowledged: the system gives the link up
        wait_for(lambda: file_lines(program.day_file()) == [b"Welcome.", b"north"],
                 "the line in the day file")
        # A day file that cannot be written (to root too) holds the ticks to retrying it, so
        # that none reads the link: the close's farewell is the first to find it dead.
        logs = sorted(f for f in os.listdir(program.directory) if f.endswith(".log"))
        day = os.path.join(program.directory, logs[-1])
        if subprocess.run(["chattr", "+i", day], capture_output=True).returncode != 0:
            self.skipTest("this file system cannot make a file immutable")
        self.addCleanup(subprocess.run, ["chattr", "-i", day])
        self.server.command(r"text held\r\n")
        self.assertIn("File access denied", self.error_box_text())
        self.dismiss_box()
        wait_for(lambda: not run("ss", "-tnH", "state", "established", "dport", "=", ":4000"),
                 "the system to give the link up", timeout=130, interval=1.0)
        self.assert_closes_by_the_second_close()


class NetworkTest(NetworkCases, AtSpiTest):
    """The Linux program; its box read as a screen reader reads it."""

    def launch(self, directory):
        return Program(directory)

    def error_box_text(self):
        wait_for(error_box, "the error box")

        def said():
            app = self.application()
            label = app and find(app, lambda n: n.getRoleName() == "label" and n.name)
            return label and label.name
        return wait_for(said, "the error box's text")

    def close_window(self):
        run("xdotool", "windowactivate", "--sync", str(self.program.main_window()), check=False)
        run("xdotool", "key", "alt+F4")


if __name__ == "__main__":
    unittest.main(verbosity=2)
