#!/usr/bin/env python3
"""Wake-ups of the built program from 3 s after its start, connected and idle, on three X
servers: a bare one (no window manager), one under icewm, and Xwayland under a Wayland
compositor (weston) where one is installed. Prints wake-ups a second from 3 to 13 s after start
beside the steady state (20 to 30 s). Run through bench/wakeup_figures.sh."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tests/e2e"))
from desktop import GameServer, OtherDesktop, Program, weston_xwayland  # noqa: E402
from program_figures import wakeups  # noqa: E402


def measure():
    """On the X server DISPLAY names."""
    directory = tempfile.mkdtemp(prefix="quelt-wakeups-")
    server = GameServer(directory)
    start = time.monotonic()
    program = Program(directory)
    server.wait_connected()
    pid = program.process.pid

    def count_between(a, b):
        time.sleep(max(0.0, start + a - time.monotonic()))
        w0 = wakeups(pid)
        time.sleep(max(0.0, start + b - time.monotonic()))
        return (wakeups(pid) - w0) / (b - a)

    early = count_between(3, 13)
    steady = count_between(20, 30)
    program.stop()
    server.stop()
    shutil.rmtree(directory, ignore_errors=True)
    return early, steady


def main():
    rows = []
    with OtherDesktop():  # no window manager
        rows.append(("bare X server (no window manager)",) + measure())
    rows.append(("icewm",) + measure())
    if shutil.which("weston") and shutil.which("Xwayland"):
        runtime = tempfile.mkdtemp(prefix="quelt-weston-")
        os.chmod(runtime, 0o700)
        server, display = weston_xwayland(runtime)
        if display:
            own = os.environ["DISPLAY"]
            os.environ["DISPLAY"] = display
            rows.append(("Xwayland under weston",) + measure())
            os.environ["DISPLAY"] = own
            server.kill()
    print(f"{'X server':<36} {'3-13 s after start':>20} {'20-30 s (steady)':>18}   goal")
    for name, early, steady in rows:
        print(f"{name:<36} {early:>16.1f} /s {steady:>14.1f} /s   at most 12 /s from 3 s")


if __name__ == "__main__":
    main()
