#!/usr/bin/env python3
"""Drives a short session of the built program against the demo realm on a private desktop,
saves a screenshot and says where it and the day file are. Run by scripts/demo.sh when there is
no display of your own."""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "../tests/e2e"))
from desktop import BUILD, GameServer, Program, run, screenshot, wait_for  # noqa: E402

directory = os.path.join(BUILD, "qt")
server = GameServer(directory, demo=True)
program = Program(directory, copy=False)
try:
    program.main_window()
    wait_for(lambda: b"Exits" in program.day_file(), "the demo realm's greeting")
    for line in ("look", "say Hello, is anyone there?", "north"):
        time.sleep(0.4)
        run("xdotool", "type", "--delay", "30", line)
        run("xdotool", "key", "Return")
    time.sleep(0.8)
    shot = screenshot("demo.png")
    run("xdotool", "key", "alt+f")
    time.sleep(0.3)
    run("xdotool", "key", "q")
    program.wait_exit()
finally:
    program.stop()
    server.stop()
logs = sorted(f for f in os.listdir(directory) if f.startswith("quelt") and f.endswith(".log"))
print("The session's screenshot: " + os.path.abspath(shot))
print("Its day file: " + os.path.abspath(os.path.join(directory, logs[-1])))
