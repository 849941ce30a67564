"""The harness itself: when the fixture server dies, a test fails with the reason at once instead
of waiting for a report line that never comes."""

import tempfile
import threading
import unittest

from desktop import GameServer


class HarnessTest(unittest.TestCase):
    def test_a_dead_fixture_server_fails_the_waits_instead_of_hanging(self):
        with tempfile.TemporaryDirectory() as directory:
            server = GameServer(directory)
            server.process.kill()
            server.process.wait()
            for wait in (lambda: server.command("text hello"), server.wait_connected):
                outcome = []

                def attempt():
                    try:
                        wait()
                    except AssertionError as e:
                        outcome.append(str(e))

                worker = threading.Thread(target=attempt, daemon=True)
                worker.start()
                worker.join(10)
                self.assertFalse(worker.is_alive(), "the wait hung on a dead server")
                self.assertEqual(len(outcome), 1)
                self.assertIn("the fixture server ended", outcome[0])
            server.stop()


if __name__ == "__main__":
    unittest.main(verbosity=2)
