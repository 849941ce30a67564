#!/usr/bin/env python3
"""Whole-program figures of the built program against the fixture server, as a table:
start-up to the first line shown, CPU time and wake-ups while connected and idle, resident
memory idle and after a flood, and the time from a line sent to it being in the day file.
Run through bench/program_figures.sh (a private desktop and network namespace)."""

import glob
import os
import random
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tests/e2e"))
from desktop import GameServer, Program, file_lines, wait_for, windows  # noqa: E402

IDLE_SECONDS = int(os.environ.get("QUELT_IDLE_SECONDS", 60))
FLOOD_BYTES = int(os.environ.get("QUELT_FLOOD_BYTES", 10 * 1000 * 1000))
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def wakeups(pid):
    total = 0
    for status in glob.glob(f"/proc/{pid}/task/*/status"):
        for line in open(status):
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                total += int(line.split()[1])
    return total


def x_server_pid():
    """The desktop's X server: the Xvfb whose log is in this desktop's runtime folder."""
    runtime = os.environ.get("XDG_RUNTIME_DIR", "")
    for comm in glob.glob("/proc/[0-9]*/comm"):
        folder = os.path.dirname(comm)
        try:
            if open(comm).read().strip() == "Xvfb" and runtime and \
                    os.readlink(os.path.join(folder, "fd/1")).startswith(runtime + "/"):
                return int(os.path.basename(folder))
        except OSError:
            continue
    return None


def resident_mib(pid):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def main():
    directory = tempfile.mkdtemp(prefix="quelt-figures-")
    server = GameServer(directory)
    start = time.monotonic()
    program = Program(directory)
    server.wait_connected()
    server.command(r"text Welcome.\r\n")
    wait_for(lambda: windows("^Quelt Client 0.1$") and b"Welcome" in program.day_file(),
             "the first line")
    startup = time.monotonic() - start
    pid = program.process.pid
    rows = [("start-up: exec to the first server line shown (incl. connect)", f"{startup * 1000:.0f} ms")]

    time.sleep(1)
    cpu0, wake0, t0 = cpu_seconds(pid), wakeups(pid), time.monotonic()
    time.sleep(IDLE_SECONDS)
    cpu1, wake1, t1 = cpu_seconds(pid), wakeups(pid), time.monotonic()
    rows.append((f"idle {IDLE_SECONDS} s connected: CPU time", f"{(cpu1 - cpu0) * 1000:.0f} ms "
                 f"({(cpu1 - cpu0) / (t1 - t0) * 100:.2f} %)"))
    rows.append((f"idle {IDLE_SECONDS} s connected: wake-ups (context switches)",
                 f"{(wake1 - wake0) / (t1 - t0):.1f} /s"))
    rows.append(("resident memory, idle", f"{resident_mib(pid):.1f} MiB"))

    delays = []
    for i in range(50):
        marker = b"latency %02d" % i
        before = len(program.day_file())
        sent = time.monotonic()
        server.command("text " + marker.decode() + r"\r\n")
        while marker not in program.day_file()[before:]:
            time.sleep(0.001)
        delays.append(time.monotonic() - sent)
        time.sleep(random.uniform(0.0, 0.1))  # land at different points of the tick
    rows.append(("server line to day file, median of 50", f"{statistics.median(delays) * 1000:.0f} ms"))
    rows.append(("server line to day file, worst of 50", f"{max(delays) * 1000:.0f} ms"))

    flood = (b"x" * 78 + b"\r\n") * (FLOOD_BYTES // 80)
    path = os.path.join(directory, "flood.bin")
    with open(path, "wb") as f:
        f.write(flood)
    start = time.monotonic()
    cpu_before, resident_before = cpu_seconds(pid), resident_mib(pid)
    x_server = x_server_pid()
    x_before = cpu_seconds(x_server) if x_server else 0.0
    base = len(b"".join(file_lines(program.day_file())))
    server.command("file " + path)
    want = base + len(flood) // 80 * 78
    wait_for(lambda: len(b"".join(file_lines(program.day_file()))) >= want, "the flood",
             timeout=7200, interval=2.0)
    took = time.monotonic() - start
    cpu_used, resident_after = cpu_seconds(pid) - cpu_before, resident_mib(pid)
    x_used = cpu_seconds(x_server) - x_before if x_server else None
    megabytes = len(flood) / 1e6
    rows.append((f"resident memory after {megabytes:.1f} MB received", f"{resident_after:.1f} MiB"))
    rows.append(("resident memory growth per byte received",
                 f"{(resident_after - resident_before) * 1048576 / len(flood):.2f} bytes"))
    rows.append(("CPU per MB received and shown (all threads)",
                 f"{cpu_used / megabytes:.3f} s (goal at most 0.45 s; 0.74 s before the pane "
                 "drew on the X server's picture)"))
    if x_used is not None:  # what the program's drawing costs the X server, beside its own
        rows.append(("the X server's CPU per MB meanwhile", f"{x_used / megabytes:.3f} s"))
    rows.append((f"{len(flood) / 1e6:.1f} MB drained in", f"{took:.0f} s ({len(flood) / took / 1024:.1f} KiB/s)"))

    program.stop()
    server.stop()
    width = max(len(r[0]) for r in rows)
    print(f"\n{'figure':<{width}}  value")
    for name, value in rows:
        print(f"{name:<{width}}  {value}")


if __name__ == "__main__":
    main()
