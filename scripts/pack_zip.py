#!/usr/bin/env python3
"""Packs files into a zip that is the same bytes whenever it is made from the same files: the
entries in the order given, each dated with one time (seconds since 1970, as UTC; the zip
format's earliest, 1980, at the least), with no owner, permissions or extra times.
Usage: pack_zip.py ZIP SECONDS FILE..."""

import os
import sys
import time
import zipfile

if len(sys.argv) < 4 or not sys.argv[2].isdigit():
    sys.exit("usage: pack_zip.py ZIP SECONDS FILE...")
target, seconds, files = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
dated = time.gmtime(max(seconds, 315532800))[:6]
with zipfile.ZipFile(target + ".part", "w") as z:
    for path in files:
        entry = zipfile.ZipInfo(os.path.basename(path), dated)
        entry.compress_type = zipfile.ZIP_DEFLATED
        entry.create_system = 0  # MS-DOS: a player's Windows zip carries no Unix modes
        with open(path, "rb") as f:
            z.writestr(entry, f.read(), compresslevel=9)
os.replace(target + ".part", target)
