"""200 KB sent at once, drained by the built program at its own pace: 1024 bytes a tick of 100 ms,
every byte in the day file in order, and a line typed during the flood on the wire."""

import random
import time
import unittest

from desktop import DesktopTest, file_lines, open_file_menu, run, wait_for

SIZE = 200 * 1000
CHUNK, TICK = 1024, 0.1


class FloodTest(DesktopTest):
    def test_a_flood_drains_at_a_chunk_a_tick_and_the_player_can_still_type(self):
        rng = random.Random(4000)
        flood = b"".join(bytes(rng.randrange(32, 127) for _ in range(78)) + b"\r\n"
                         for _ in range(SIZE // 80 + 1))[:SIZE]
        path = self.dir + "/flood.bin"
        with open(path, "wb") as f:
            f.write(flood)
        expected = flood.replace(b"\r", b"").replace(b"\n", b"")

        program = self.start()
        program.main_window()
        start = time.monotonic()
        self.server.command("file " + path)

        # Typed while the flood is a third through.
        wait_for(lambda: len(program.day_file()) > SIZE // 3, "a third of the flood")
        self.assert_typing_reaches_the_server("say still here")

        def drained():
            # Read while the program writes, the file may end in part of a chunk's write (a
            # read sees a write that crosses a page a page at a time): that part counts next time.
            data = program.day_file()
            end = data.rfind(b"\r\n")
            whole = data[:end + 2] if end >= 0 else b""
            return b"".join(file_lines(whole)).replace(b"say still here", b"", 1)

        wait_for(lambda: drained() == expected, "all of it in the day file", timeout=120,
                 interval=0.2)
        elapsed = time.monotonic() - start
        fastest = (SIZE // CHUNK) * TICK  # each tick starts 100 ms after the last one ended
        print(f"\n{SIZE} bytes drained in {elapsed:.1f} s: {SIZE / elapsed / 1024:.1f} KiB/s "
              f"(at most {CHUNK / TICK / 1024:.1f})")
        self.assertGreaterEqual(elapsed, fastest * 0.95, "more than 1024 bytes a tick")
        self.assertLess(elapsed, fastest * 2 + 5, "ticks far slower than 100 ms")
        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
