#!/usr/bin/env python3
"""The Windows zip as a player gets it: the exe, stripped, the read-me and the licence, nothing
else, dated from the source; and the exe built hardened: ASLR, DEP and the stack protector.
Usage: check_zip.py ZIP OBJDUMP EXE SOURCE_DATE (EXE: the exe before stripping; SOURCE_DATE:
seconds since 1970)"""

import re
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

ZIP, OBJDUMP, EXE, SOURCE_DATE = sys.argv[1:5]
# advapi32.dll: the stack protector's random guard (mingw-w64's libssp, linked in).
SYSTEM_DLLS = {"advapi32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
               "oleaut32.dll", "oleacc.dll", "shell32.dll", "user32.dll", "ws2_32.dll",
               "version.dll"}


def objdump(path):
    return subprocess.run([OBJDUMP, "-h", "-t", "-p", path], check=True, capture_output=True,
                          text=True).stdout


class WindowsZipTest(unittest.TestCase):
    def test_the_zip_holds_the_stripped_exe_the_read_me_and_the_licence(self):
        with zipfile.ZipFile(ZIP) as z:
            self.assertEqual(sorted(z.namelist()), ["LICENSE.txt", "Quelt.exe", "README.txt"])
            readme = z.read("README.txt").decode("ascii")
            licence = z.read("LICENSE.txt").decode("ascii")
            dates = {info.date_time for info in z.infolist()}
            with tempfile.TemporaryDirectory() as folder:
                headers = objdump(z.extract("Quelt.exe", folder))
        self.assertIn("pei-x86-64", headers)
        self.assertNotIn(".debug_", headers)  # no debugging sections
        self.assertIn("SYMBOL TABLE:\nno symbols", headers)
        # It needs nothing but what every Windows has; UI Automation is looked up at run time.
        imports = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertLessEqual(imports, SYSTEM_DLLS)
        for text in (readme, licence):
            self.assertNotIn("\n", text.replace("\r\n", ""))  # Windows line breaks only
        for said in ("Quelt.exe", "quelt<yymmdd>.log", "overflow area", "^ button",
                     "LICENSE.txt"):
            self.assertIn(said, readme)
        self.assertTrue(licence.startswith("MIT License\r\n\r\nCopyright (c) 2026 The Quelt "
                                           "developers\r\n"), licence[:80])
        # A zip's times are local ones, here UTC's, to the even second.
        self.assertEqual(dates, {time.gmtime(int(SOURCE_DATE) // 2 * 2)[:6]})

    def test_the_exe_has_aslr_dep_and_the_stack_protector(self):
        headers = objdump(EXE)
        characteristics = headers.split("DllCharacteristics", 1)[1].split("\n\n", 1)[0]
        for flag in ("HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"):
            self.assertIn(flag, characteristics)
        self.assertRegex(headers, r"\b__stack_chk_fail\b")
        self.assertRegex(headers, r"\b__stack_chk_guard\b")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
