"""The built program under a misbehaving server, connection and disk: it keeps working, keeps
every byte it can, reports a failure once, and never crashes or hangs."""

import os
import shutil
import socket
import subprocess
import time
import unittest

from desktop import (DesktopTest, GameServer, Program, dismiss_error_box, error_box, file_lines,
                     mapped, open_file_menu, run, wait_for, windows)


def without_breaks(data):
    return data.replace(b"\0", b"").replace(b"\r", b"").replace(b"\n", b"")


class FaultTest(DesktopTest):
    def quit(self, program):
        run("xdotool", "windowactivate", "--sync", str(program.main_window()), check=False)
        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)

    def close(self, program):
        run("xdotool", "windowactivate", "--sync", str(program.main_window()), check=False)
        run("xdotool", "key", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)

    def assert_no_second_box(self):
        time.sleep(1.0)
        self.assertIsNone(error_box())

    def test_a_close_in_the_middle_of_a_line(self):
        program = self.start()
        program.main_window()
        self.server.command(r"text first line\r\nhalf a li")
        self.server.command("wait-sent")
        self.server.command("close")
        dismiss_error_box()  # "Connection Closed Gracefully."
        self.assert_no_second_box()
        self.assertEqual(file_lines(program.day_file()), [b"first line", b"half a li"])
        self.close(program)  # at once: nothing is left to say goodbye to
        self.assertEqual(self.server.received(), b"")

    def test_after_the_servers_own_quit_file_quit_ends_the_program(self):
        program = self.start()
        program.main_window()
        self.server.command(r"text Goodbye.\r\n")
        self.server.command("wait-sent")
        self.server.command("close")
        dismiss_error_box()  # "Connection Closed Gracefully."
        self.quit(program)  # no second box: the window closes at once
        self.assertEqual(self.server.received(), b"")
        self.assertEqual(file_lines(program.day_file()), [b"Goodbye."])

    def test_a_reset_in_the_middle_of_a_burst(self):
        program = self.start()
        program.main_window()
        burst = b"".join(b"burst line %04d\r\n" % i for i in range(2000))
        self.server.command("send " + burst.hex())
        self.server.command("wait-sent")
        wait_for(program.day_file, "the burst's first lines in the day file")
        self.server.command("reset")
        dismiss_error_box()  # "Socket Error # 104 ... Connection reset by peer."
        self.assert_no_second_box()
        got = b"".join(file_lines(program.day_file()))
        self.assertTrue(without_breaks(burst).startswith(got))
        self.assertGreater(len(got), 0)
        self.close(program)

    def test_a_connect_that_is_never_answered_times_out(self):
        # A listener whose backlog is full drops the program's SYN: only the limit can end it.
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 4000))
        listener.listen(0)
        fillers = []
        for _ in range(3):
            s = socket.socket()
            s.setblocking(False)
            s.connect_ex(("127.0.0.1", 4000))
            fillers.append(s)
        time.sleep(0.1)
        try:
            start = time.monotonic()
            program = self.start(server=False)
            wait_for(error_box, "the error box", timeout=20)
            self.assertGreaterEqual(time.monotonic() - start, 5.0)
            self.assertEqual([w for w in windows("^Quelt Client 0.1$") if mapped(w)], [])
            dismiss_error_box()
            self.assertEqual(program.wait_exit(), 0)
        finally:
            for s in fillers:
                s.close()
            listener.close()

    def test_one_byte_per_tick(self):
        program = self.start()
        program.main_window()
        text = b"slowly, one byte at a time\r\n" * 3
        for i, byte in enumerate(text):
            self.server.command("send %02x" % byte)
            self.server.command("wait-sent")
            time.sleep(0.11)
            if i == 40:  # the window answers all along
                run("xdotool", "type", "--delay", "5", "look")
                run("xdotool", "key", "Return")
        def logged():
            lines = file_lines(program.day_file())
            if b"look" not in lines:
                return False
            lines.remove(b"look")
            return b"".join(lines) == without_breaks(text)

        wait_for(logged, "every byte in the day file, and the typed line", timeout=20)
        self.quit(program)
        self.assertTrue(self.server.received().startswith(b"look\r\n"))

    def test_every_byte_value_escapes_markup_and_format_strings_arrive_literally(self):
        program = self.start()
        program.main_window()
        nasty = (bytes(range(256)) + b"\x1b[2J\x1b[31mred\x1b]0;title\x07 <b>x</b> <script>"
                 b" &amp; %s%n%x%p {0} \xff\xfd\x18\r\n")
        self.server.command("send " + nasty.hex())
        expected = without_breaks(nasty)
        wait_for(lambda: b"".join(file_lines(program.day_file())) == expected,
                 "every byte in the day file")
        self.assertIsNone(error_box())
        self.quit(program)

    def test_a_read_only_day_file(self):
        program = self.start()
        program.main_window()
        self.server.command(r"text before\r\n")
        wait_for(lambda: file_lines(program.day_file()) == [b"before"], "the first line")
        day = self.day_path(program)
        if subprocess.run(["chattr", "+i", day], capture_output=True).returncode != 0:
            self.skipTest("this file system cannot make a file immutable")
        try:
            self.server.command(r"text while read-only\r\n")
            dismiss_error_box()  # "File access denied."
            self.server.command(r"text still waiting\r\n")
            self.assert_no_second_box()
        finally:
            subprocess.run(["chattr", "-i", day])
        wait_for(lambda: file_lines(program.day_file()) ==
                 [b"before", b"while read-only", b"still waiting"], "the held lines")
        self.quit(program)

    def test_the_directory_removed(self):
        program = self.start()
        program.main_window()
        self.server.command(r"text before\r\n")
        wait_for(lambda: program.day_file(), "the first line")
        kept = self.dir + "-kept"
        shutil.move(self.dir, kept)  # the program keeps running from where it was
        try:
            self.server.command(r"text while gone\r\n")
            dismiss_error_box()  # "Invalid filename."
            self.server.command(r"text more\r\n")
            self.assert_no_second_box()
        finally:
            shutil.move(kept, self.dir)
        wait_for(lambda: file_lines(program.day_file()) == [b"before", b"while gone", b"more"],
                 "the held lines")
        self.quit(program)

    def test_a_full_disk(self):
        program_size = os.path.getsize(os.path.join(os.environ["QUELT_BUILD_DIR"],
                                                    "qt/quelt"))
        small = os.path.join(self.dir, "small")
        os.makedirs(small)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % (program_size + 65536),
                           "tmpfs", small], capture_output=True).returncode != 0:
            self.skipTest("no private mount namespace here")
        try:
            self.server = GameServer(self.dir)
            self.program = program = Program(small)
            self.server.wait_connected()
            program.main_window()
            # The disk fills before anything is logged: a file's first page is its first need.
            filler = os.path.join(small, "filler")
            fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(fd, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass  # the disk is full
            os.close(fd)
            self.server.command(r"text on a full disk\r\n")
            dismiss_error_box()  # "I/O error 28."
            self.server.command(r"text more\r\n")
            self.assert_no_second_box()
            os.remove(filler)
            wait_for(lambda: file_lines(program.day_file()) == [b"on a full disk", b"more"],
                     "the held lines")
            self.quit(program)
        finally:
            self.program.stop()
            subprocess.run(["umount", "-l", small])

    def day_path(self, program):
        logs = [f for f in os.listdir(program.directory) if f.endswith(".log")]
        return os.path.join(program.directory, sorted(logs)[-1])


if __name__ == "__main__":
    unittest.main(verbosity=2)
