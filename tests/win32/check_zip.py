#!/usr/bin/env python3
"""The Windows zip as a player gets it: the exe, stripped, and the read-me, nothing else.
Usage: check_zip.py ZIP OBJDUMP"""

import re
import subprocess
import sys
import tempfile
import unittest
import zipfile

ZIP, OBJDUMP = sys.argv[1], sys.argv[2]
SYSTEM_DLLS = {"gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll",
               "oleacc.dll", "shell32.dll", "user32.dll", "ws2_32.dll", "version.dll"}


class WindowsZipTest(unittest.TestCase):
    def test_the_zip_holds_the_stripped_exe_and_the_read_me(self):
        with zipfile.ZipFile(ZIP) as z:
            self.assertEqual(sorted(z.namelist()), ["Quelt.exe", "README.txt"])
            readme = z.read("README.txt").decode("ascii")
            with tempfile.TemporaryDirectory() as folder:
                exe = z.extract("Quelt.exe", folder)
                headers = subprocess.run([OBJDUMP, "-h", "-t", "-p", exe], check=True,
                                         capture_output=True, text=True).stdout
        self.assertIn("pei-x86-64", headers)
        self.assertNotIn(".debug_", headers)  # no debugging sections
        self.assertIn("SYMBOL TABLE:\nno symbols", headers)
        # It needs nothing but what every Windows has; UI Automation is looked up at run time.
        imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertLessEqual(imports, SYSTEM_DLLS)
        self.assertNotIn("\n", readme.replace("\r\n", ""))  # Windows line breaks only
        for said in ("Quelt.exe", "quelt<yymmdd>.log", "overflow area", "^ button"):
            self.assertIn(said, readme)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
