"""10 MB sent at once: drained at 1024 bytes a tick (some 17 minutes), and every byte of it in the
day file, in order. Labelled "long"."""

import os
import random
import time
import unittest

from desktop import DesktopTest, file_lines, open_file_menu, run, wait_for

SIZE = int(os.environ.get("QUELT_FLOOD_BYTES", 10 * 1000 * 1000))


class FloodTest(DesktopTest):
    def test_ten_megabytes_at_once(self):
        rng = random.Random(4000)
        lines = []
        total = 0
        while total < SIZE:
            line = bytes(rng.randrange(32, 127) for _ in range(78)) + b"\r\n"
            lines.append(line)
            total += len(line)
        flood = b"".join(lines)[:SIZE]
        path = os.path.join(self.dir, "flood.bin")
        with open(path, "wb") as f:
            f.write(flood)

        program = self.start()
        program.main_window()
        start = time.monotonic()
        self.server.command("file " + path)
        expected = flood.replace(b"\r", b"").replace(b"\n", b"")

        def drained():
            data = program.day_file()
            return len(data) >= len(expected) and b"".join(file_lines(data)) == expected

        wait_for(drained, "all of it in the day file", timeout=3600, interval=2.0)
        elapsed = time.monotonic() - start
        print(f"\n{SIZE} bytes drained in {elapsed:.0f} s: {SIZE / elapsed / 1024:.1f} KiB/s")
        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
