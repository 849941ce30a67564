#!/usr/bin/env python3
"""The Linux program as the default preset builds it, hardened as Debian hardens its packages:
hardening-check says yes to the position-independent program, the stack protector, the
fortified calls, read-only relocations and immediate binding. Control-flow protection is every
object of the program's own (the link's output cannot carry the marker: Debian 12's C start
files, Scrt1.o, crti.o and crtn.o, have none, as every program linked there shows, /bin/ls
among them). Stack-clash protection shows only in a function with a frame larger than a page,
which the program has none of: hardening-check says "unknown", not "no". Branch protection,
which Debian 13's hardening-check looks for too, is arm64's (BTI and pointer authentication),
with nothing of it on x86-64.
Usage: check_hardening.py PROGRAM OBJECT..."""

import os
import subprocess
import sys
import unittest

PROGRAM, OBJECTS = sys.argv[1], sys.argv[2:]


def not_required():
    """The options that leave out what cannot show on this machine, where the tool knows them."""
    usage = subprocess.run(["hardening-check", "--help"], capture_output=True, text=True).stdout
    branches = "--nobranchprotection" in usage and os.uname().machine != "aarch64"
    return ["--nocfprotection"] + (["--nobranchprotection"] if branches else [])


class HardeningTest(unittest.TestCase):
    def test_hardening_check_passes(self):
        checked = subprocess.run(["hardening-check", *not_required(), PROGRAM],
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        for line in ("Position Independent Executable: yes", "Stack protected: yes",
                     "Fortify Source functions: yes", "Read-only relocations: yes",
                     "Immediate binding: yes"):
            self.assertIn(line, checked.stdout)
        self.assertNotIn("Stack clash protection: no", checked.stdout)

    def test_every_object_of_the_programs_own_has_control_flow_protection(self):
        self.assertTrue(OBJECTS)  # unity builds differ in their number between CMake releases
        unmarked = [o for o in OBJECTS if "x86 feature: IBT, SHSTK" not in subprocess.run(
            ["readelf", "-n", o], check=True, capture_output=True, text=True).stdout]
        self.assertEqual(unmarked, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
