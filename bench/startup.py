#!/usr/bin/env python3
"""Start-up figure: from exec to the first server line shown, beside a bare Qt program's exec to
its empty window shown, in the same run. Run through bench/startup.sh (a private desktop and
network namespace, so the demo realm can listen on port 4000)."""

import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tests/e2e"))
from desktop import BUILD, GameServer, Program, run  # noqa: E402

RUNS = 7


def visible(name):
    return run("xdotool", "search", "--onlyvisible", "--name", name, check=False).strip()


def time_until(start_process, done):
    start = time.monotonic()
    process = start_process()
    while not done():
        time.sleep(0.001)
    elapsed = time.monotonic() - start
    return elapsed, process


def quelt_run(directory):
    def shown():
        return visible("^Quelt Client 0.1$") and b"Welcome" in program_holder[0].day_file()

    program_holder = []
    elapsed, program = time_until(
        lambda: program_holder.append(Program(directory, copy=False)) or program_holder[0], shown)
    program.stop()
    return elapsed


def bare_run():
    elapsed, process = time_until(
        lambda: subprocess.Popen([os.path.join(BUILD, "bench/quelt_bare_window")]),
        lambda: visible("^Bare Qt window$"))
    process.kill()
    process.wait()
    return elapsed


def main():
    directory = tempfile.mkdtemp(prefix="quelt-startup-")
    subprocess.run(["cp", os.path.join(BUILD, "qt/quelt"), directory], check=True)
    server = GameServer(directory, demo=True)
    try:
        quelt = [quelt_run(directory) for _ in range(RUNS)]
        bare = [bare_run() for _ in range(RUNS)]
    finally:
        server.stop()
    q, b = statistics.median(quelt), statistics.median(bare)
    print(f"{'start-up (median of %d)' % RUNS:<44} {'ms':>8}")
    print(f"{'quelt: exec to first server line shown':<44} {q * 1000:8.1f}")
    print(f"{'bare Qt: exec to empty window shown':<44} {b * 1000:8.1f}")
    print(f"{'ratio':<44} {q / b:7.2f}x")


if __name__ == "__main__":
    main()
