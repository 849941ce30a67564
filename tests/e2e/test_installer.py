"""The Windows installer (Quelt-<version>-setup.exe) under Wine, each case in a prefix of its own
as on a player's new account: a silent install puts the program, its shortcut and its entry under
Settings > Apps and nothing else; Quelt started through the shortcut logs into its folder; an
upgrade keeps the day files and waits for a running Quelt; an uninstall leaves only the day
files; a folder that cannot be written is refused before anything is written; and the pages a
player clicks through, with their screenshots."""

import glob
import os
import re
import shutil
import struct
import subprocess
import tempfile
import unittest

from desktop import DesktopTest, GameServer, mapped, run, screenshot, wait_for, windows
from test_windows import WINDOWS_BUILD, WINE, activate, error_box, wine

SETUP = glob.glob(os.path.join(WINDOWS_BUILD, "Quelt-*-setup.exe"))[0]
# Reads the running Quelt's main window (tests/win32/probe_win32.cpp).
PROBE = os.path.join(WINDOWS_BUILD, "tests/win32/quelt_probe.exe")
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quelt"
# Wine would also write a Linux menu entry for the shortcut, into the home outside the prefix.
WINE["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"


def shortcut(path):
    """The target, working folder and icon of a Windows shortcut (.lnk): the link's local base
    path and its string data, read by the Shell Link format."""
    with open(path, "rb") as f:
        data = f.read()
    flags = struct.unpack_from("<I", data, 20)[0]
    at = 76
    if flags & 0x1:  # a list of item ids
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # link info
        size, header, _, _, local = struct.unpack_from("<5I", data, at)
        if header >= 0x24:
            wide_at = at + struct.unpack_from("<I", data, at + 28)[0]
            end = next(i for i in range(wide_at, len(data), 2) if data[i:i + 2] == b"\0\0")
            target = data[wide_at:end].decode("utf-16-le")
        else:
            target = data[at + local:data.index(b"\0", at + local)].decode("latin-1")
        at += size
    strings = {}
    wide = flags & 0x80
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"),
                      (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if wide else 1
            raw = data[at + 2:at + 2 + count * width]
            # Wine counts the terminating null in; the format does not.
            strings[name] = raw.decode("utf-16-le" if wide else "latin-1").rstrip("\0")
            at += 2 + count * width
    return target, strings.get("folder"), strings.get("icon")


def registry(key):
    """A key's values as wine reg query prints them, by name; None where there is no such key."""
    out = wine("reg", "query", key)
    if "HKEY_" not in out:
        return None
    values = {}
    for line in out.splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) == 3 and parts[1].startswith("REG_"):
            values[parts[0]] = int(parts[2], 16) if parts[1] == "REG_DWORD" else parts[2]
    return values


def files_under(root):
    found = set()
    for here, _, names in os.walk(root):
        found.update(os.path.relpath(os.path.join(here, n), root) for n in names)
    return found


def installer_box(page, what):
    """A message box of the installer's, over its page."""
    return wait_for(lambda: [w for w in windows("^Quelt 0.1 Setup") if mapped(w) and w != page],
                    what)[0]


class InstallerTest(DesktopTest):
    def setUp(self):
        super().setUp()
        WINE["WINEPREFIX"] = tempfile.mkdtemp(prefix="quelt-wine-")
        wine("wineboot", "-i", timeout=120)
        self.drive = os.path.join(WINE["WINEPREFIX"], "drive_c")
        self.user = wine("cmd", "/c", "echo %USERNAME%").strip()
        self.folder = os.path.join(self.drive, "users", self.user, "AppData/Local/Programs/Quelt")
        self.folder_windows = rf"C:\users\{self.user}\AppData\Local\Programs\Quelt"
        self.link = os.path.join(self.drive, "users", self.user, "AppData/Roaming/Microsoft/"
                                 "Windows/Start Menu/Programs/Quelt.lnk")

    def tearDown(self):
        super().tearDown()
        subprocess.run(["wineserver", "-k"], env=WINE, check=False)
        shutil.rmtree(WINE["WINEPREFIX"], ignore_errors=True)

    def run_setup(self, *args, timeout=120):
        """Runs the installer with these switches to its end: its exit code."""
        return subprocess.run(["wine", SETUP, *args], env=WINE, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=timeout).returncode

    def start_installed(self):
        """Quelt started as the Start menu starts it: through its shortcut."""
        self.server = GameServer(self.dir)
        process = subprocess.Popen(["wine", "start", "/unix", self.link], env=WINE,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self.server.wait_connected()
        process.wait(30)
        self.server.command(r"text Welcome home.\r\n")

    def quit_installed(self):
        wid = wait_for(lambda: [w for w in windows("^Quelt Client 0.1$") if mapped(w)],
                       "the installed program's window")[0]
        activate(wid)
        run("xdotool", "key", "alt+F4")
        wait_for(lambda: not [w for w in windows("^Quelt Client 0.1$") if mapped(w)],
                 "the installed program gone", timeout=20)

    def open_installer(self):
        """The installer started as a player starts it, and its window, active."""
        process = subprocess.Popen(["wine", SETUP], env=WINE, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        page = wait_for(lambda: [w for w in windows("^Quelt 0.1 Setup") if mapped(w)],
                        "the installer's window")[0]
        return process, activate(page)

    def day_files(self):
        return {f for f in os.listdir(self.folder) if f.startswith("quelt") and f.endswith(".log")}

    def test_a_silent_install_puts_the_program_its_shortcut_and_its_entry_and_nothing_else(self):
        before = files_under(self.drive)
        self.assertEqual(self.run_setup("/S"), 0)
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["LICENSE.txt", "Quelt.exe", "README.txt", "Uninstall.exe"])
        with open(os.path.join(self.folder, "Quelt.exe"), "rb") as installed, \
                open(os.path.join(WINDOWS_BUILD, "setup/Quelt.exe"), "rb") as built:
            self.assertEqual(installed.read(), built.read())  # the stripped exe
        added = files_under(self.drive) - before
        inside = os.path.relpath(self.folder, self.drive)
        self.assertEqual({f for f in added if not f.startswith(inside + os.sep)},
                         {os.path.relpath(self.link, self.drive)})

        target, folder, icon = shortcut(self.link)
        self.assertEqual(target.lower(), (self.folder_windows + r"\Quelt.exe").lower())
        self.assertEqual(folder.lower(), self.folder_windows.lower())
        self.assertTrue(icon.lower().startswith((self.folder_windows + r"\Quelt.exe").lower()))

        entry = registry(UNINSTALL_KEY)
        self.assertEqual({k: entry[k] for k in ("DisplayName", "DisplayVersion", "Publisher",
                                                "NoModify", "NoRepair")},
                         {"DisplayName": "Quelt", "DisplayVersion": "0.1",
                          "Publisher": "The Quelt developers", "NoModify": 1, "NoRepair": 1})
        self.assertEqual(entry["InstallLocation"].lower(), self.folder_windows.lower())
        self.assertEqual(entry["DisplayIcon"].lower(),
                         (self.folder_windows + r"\Quelt.exe,0").lower())
        uninstaller = f'"{self.folder_windows}\\Uninstall.exe"'.lower()
        self.assertEqual(entry["UninstallString"].lower(), uninstaller)
        self.assertEqual(entry["QuietUninstallString"].lower(), uninstaller + " /s")
        size = sum(os.path.getsize(os.path.join(self.folder, f))
                   for f in ("Quelt.exe", "README.txt", "LICENSE.txt")) // 1024
        self.assertTrue(size <= entry["EstimatedSize"] <= size + 4, (size, entry["EstimatedSize"]))
        for run_key in (r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run",
                        r"HKLM\Software\Microsoft\Windows\CurrentVersion\Run"):
            self.assertNotIn("quelt", wine("reg", "query", run_key).lower())

        # Started as the Start menu starts it, Quelt connects and logs into its folder.
        self.start_installed()
        wait_for(lambda: self.day_files(), "a day file in the installed folder")
        self.quit_installed()

    def test_an_upgrade_keeps_the_day_files_and_waits_for_a_running_quelt(self):
        self.assertEqual(self.run_setup("/S"), 0)
        days = {"quelt261231.log": b"23:59 the old year\r\n", "quelt270101.log": b"00:00 new\r\n"}
        for name, text in days.items():
            with open(os.path.join(self.folder, name), "wb") as f:
                f.write(text)
        exe = os.path.join(self.folder, "Quelt.exe")
        with open(exe, "wb") as f:
            f.write(b"MZ an older Quelt")

        self.assertEqual(self.run_setup("/S"), 0)
        with open(exe, "rb") as installed, \
                open(os.path.join(WINDOWS_BUILD, "setup/Quelt.exe"), "rb") as built:
            self.assertEqual(installed.read(), built.read())
        for name, text in days.items():
            with open(os.path.join(self.folder, name), "rb") as f:
                self.assertEqual(f.read(), text)

        # While Quelt runs, a silent upgrade says it cannot go on and changes nothing. (The older
        # version shows in its read-me: the running program's own file stays as it is.)
        self.start_installed()
        wait_for(lambda: len(self.day_files()) == 3, "today's day file")
        readme = os.path.join(self.folder, "README.txt")
        with open(readme, "wb") as f:
            f.write(b"an older read-me")
        self.assertEqual(self.run_setup("/S"), 2)
        with open(readme, "rb") as f:
            self.assertEqual(f.read(), b"an older read-me")

        # A player is asked to close it, and goes on once it is closed.
        process, page = self.open_installer()
        try:
            run("xdotool", "key", "Return")  # Install
            box = installer_box(page, "the box to close Quelt")
            screenshot("installer-quelt-running.png")
            with open(readme, "rb") as f:
                self.assertEqual(f.read(), b"an older read-me")  # nothing replaced meanwhile
            self.quit_installed()
            activate(box)
            run("xdotool", "key", "Return")  # Retry
            with open(os.path.join(WINDOWS_BUILD, "setup/README.txt"), "rb") as built:
                new = built.read()
            wait_for(lambda: open(readme, "rb").read() == new, "the read-me replaced")
        finally:
            process.kill()
        for name, text in days.items():
            with open(os.path.join(self.folder, name), "rb") as f:
                self.assertEqual(f.read(), text)

    def test_an_upgrade_and_an_uninstall_wait_for_a_quelt_that_has_no_window_yet(self):
        """Quelt's window comes only once its connect is over, up to five seconds on a network
        that does not answer; Quelt runs all the same, and the installer must know it. Without
        that the uninstaller takes away all but the running exe, and an upgrade fails on it."""
        self.assertEqual(self.run_setup("/S"), 0)
        readme = os.path.join(self.folder, "README.txt")
        with open(readme, "wb") as f:
            f.write(b"an older read-me")
        # The connect's packets are lost, counted as they come.
        self.addCleanup(subprocess.run, ["nft", "delete", "table", "inet", "quelt_test"],
                        capture_output=True)
        subprocess.run(["nft", "-f", "-"], check=True, text=True, input=(
            "table inet quelt_test {\n chain in { type filter hook input priority 0; "
            "policy accept; tcp dport 4000 counter drop; }\n}\n"))
        subprocess.run(["wine", "start", "/unix", self.link], env=WINE, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        wait_for(lambda: re.search(r"counter packets [1-9]",
                                   run("nft", "list", "table", "inet", "quelt_test")),
                 "Quelt's connect under way")
        self.assertEqual(self.run_setup("/S", "/UNINSTALL"), 2)
        self.assertEqual(wine(PROBE, "focus"), "", "the connect ended before the uninstaller did")
        self.assertEqual(sorted(os.listdir(self.folder)),
                         ["LICENSE.txt", "Quelt.exe", "README.txt", "Uninstall.exe"])

        # Then the connect fails, and its box is open: still running.
        box = wait_for(error_box, "the failed connect's box")
        self.assertEqual([w for w in windows("^Quelt Client 0.1$") if mapped(w)], [])
        self.assertEqual(self.run_setup("/S"), 2)
        with open(readme, "rb") as f:
            self.assertEqual(f.read(), b"an older read-me")

        activate(box)
        run("xdotool", "key", "Return")
        # Once Quelt has ended (each refused silent run changes nothing), the upgrade goes on.
        wait_for(lambda: self.run_setup("/S") == 0, "the upgrade once Quelt ended", timeout=60)
        with open(readme, "rb") as f, \
                open(os.path.join(WINDOWS_BUILD, "setup/README.txt"), "rb") as built:
            self.assertEqual(f.read(), built.read())

    def test_an_uninstall_leaves_only_the_day_files(self):
        self.assertEqual(self.run_setup("/S"), 0)
        with open(os.path.join(self.folder, "quelt270102.log"), "wb") as f:
            f.write(b"12:00 kept\r\n")
        self.assertEqual(self.run_setup("/S", "/UNINSTALL"), 0)
        self.assertEqual(os.listdir(self.folder), ["quelt270102.log"])
        self.assertFalse(os.path.exists(self.link))
        self.assertIsNone(registry(UNINSTALL_KEY))
        self.assertEqual(self.run_setup("/S", "/UNINSTALL"), 2)  # nothing is installed there now

        # The entry's own quiet uninstall, as Settings > Apps and package managers run it, goes
        # on from a copy of itself: without day files, the folder goes too.
        os.remove(os.path.join(self.folder, "quelt270102.log"))
        self.assertEqual(self.run_setup("/S"), 0)
        quiet = registry(UNINSTALL_KEY)["QuietUninstallString"]
        program, switches = quiet[1:].split('" ', 1)
        self.assertEqual(subprocess.run(["wine", program, *switches.split()], env=WINE,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, timeout=60).returncode, 0)
        wait_for(lambda: not os.path.exists(self.folder), "the folder gone")
        self.assertFalse(os.path.exists(self.link))
        self.assertIsNone(registry(UNINSTALL_KEY))

    def test_a_folder_that_cannot_be_written_is_refused_before_anything_is_written(self):
        locked = os.path.join(self.drive, "Locked")
        os.makedirs(locked)
        if subprocess.run(["chattr", "+i", locked], capture_output=True).returncode != 0:
            self.skipTest("this file system cannot make a folder immutable")
        try:
            self.assertEqual(self.run_setup("/S", r"/D=C:\Locked\Quelt"), 2)
            self.assertEqual(os.listdir(locked), [])
        finally:
            subprocess.run(["chattr", "-i", locked])
        self.assertFalse(os.path.exists(self.link))
        self.assertIsNone(registry(UNINSTALL_KEY))

    def test_the_pages_as_a_player_clicks_through_them(self):
        """The folder page, a refused folder's box, the finish page, and Quelt started from it in
        its folder, by the keys a player presses. Screenshots: installer-*.png."""
        locked = os.path.join(self.drive, "Locked")
        os.makedirs(locked)
        immutable = subprocess.run(["chattr", "+i", locked], capture_output=True).returncode == 0
        self.server = GameServer(self.dir)
        process, page = self.open_installer()
        try:
            screenshot("installer-folder.png")
            if immutable:
                # The folder field has the focus: a folder in Locked is refused with a box.
                run("xdotool", "key", "ctrl+a")
                run("xdotool", "type", "--delay", "10", r"C:\Locked\Quelt")
                run("xdotool", "key", "Return")
                box = installer_box(page, "the refusal's box")
                screenshot("installer-refused.png")
                activate(box)
                run("xdotool", "key", "Return")
                wait_for(lambda: not mapped(box), "the box closed")
                self.assertEqual(os.listdir(locked), [])
                activate(page)
                run("xdotool", "key", "ctrl+a")
                run("xdotool", "type", "--delay", "10", self.folder_windows)
            run("xdotool", "key", "Return")  # Install
            wait_for(lambda: os.path.exists(os.path.join(self.folder, "Uninstall.exe")),
                     "the installed files", timeout=60)
            wait_for(lambda: registry(UNINSTALL_KEY), "the entry")
            screenshot("installer-finish.png")
            activate(page)
            run("xdotool", "key", "Return")  # Finish, with "Start Quelt now" ticked
            self.server.wait_connected()
            self.server.command(r"text Welcome home.\r\n")
            wait_for(lambda: self.day_files(), "a day file in the installed folder")
            screenshot("installer-started.png")
            self.assertEqual(process.wait(30), 0)
            self.quit_installed()
        finally:
            if immutable:
                subprocess.run(["chattr", "-i", locked])
            if process.poll() is None:
                process.kill()


if __name__ == "__main__":
    unittest.main(verbosity=2)
