"""The per-user install: `cmake --install` into a prefix puts a launcher, icons and app metadata
that the desktop's own validators accept, the program started through its link on the PATH
logs beside its real folder, and the uninstall leaves the prefix as it was, but for the
player's day files."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from desktop import BUILD, DesktopTest, GameServer, Program, run, wait_for


def tree(root):
    """Every folder and file under root, with a link's target."""
    found = set()
    for here, folders, files in os.walk(root):
        for name in folders + files:
            path = os.path.join(here, name)
            found.add((os.path.relpath(path, root), os.readlink(path) if os.path.islink(path)
                       else None))
    return found


def homepage_optional():
    """AppStream 1.0 warns of metadata without a home page, which Quelt has none of yet, and a
    warning fails the validation; AppStream 0.16 (Debian 12) neither checks it nor knows its
    tag. Every other check stays as strict as the release makes it."""
    version = subprocess.run(["appstreamcli", "--version"], capture_output=True, text=True).stdout
    major = re.search(r"(\d+)\.\d+", version)
    return ["--override=url-homepage-missing=info"] if major and int(major[1]) >= 1 else []


class InstallTest(DesktopTest):
    def setUp(self):
        super().setUp()
        self.prefix = tempfile.mkdtemp(prefix="quelt-prefix-")
        # What the user had there before, which must survive both ways.
        for path in ("bin/other-tool", "share/applications/other.desktop",
                     "share/icons/hicolor/48x48/apps/other.png"):
            os.makedirs(os.path.dirname(os.path.join(self.prefix, path)), exist_ok=True)
            open(os.path.join(self.prefix, path), "w").close()
        self.before = tree(self.prefix)

    def tearDown(self):
        shutil.rmtree(self.prefix, ignore_errors=True)
        super().tearDown()

    def install(self):
        run("cmake", "--install", BUILD, "--prefix", self.prefix)

    def test_the_launcher_icons_and_metadata_pass_the_validators_and_uninstall_leaves_nothing(self):
        self.install()
        p = self.prefix
        desktop = os.path.join(p, "share/applications/quelt.desktop")
        self.assertEqual(subprocess.run(["desktop-file-validate", desktop]).returncode, 0)
        metainfo = os.path.join(p, "share/metainfo/org.quelt.Quelt.metainfo.xml")
        validated = subprocess.run(["appstreamcli", "validate", "--no-net", *homepage_optional(),
                                    metainfo], capture_output=True, text=True)
        self.assertEqual(validated.returncode, 0, validated.stdout + validated.stderr)
        entry = open(desktop).read()
        self.assertIn(f"Exec={p}/lib/quelt/quelt\n", entry)
        self.assertIn("Icon=quelt\n", entry)
        self.assertIn("StartupWMClass=quelt\n", entry)
        for size in (16, 22, 24, 32, 48, 64, 128, 256):
            icon = os.path.join(p, f"share/icons/hicolor/{size}x{size}/apps/quelt.png")
            self.assertIn(f"{size}x{size}", run("identify", icon))
        self.assertEqual(os.readlink(os.path.join(p, "bin/quelt")), "../lib/quelt/quelt")

        run(os.path.join(p, "lib/quelt/uninstall"))
        self.assertEqual(tree(p), self.before)

    def test_the_program_on_the_path_logs_beside_its_real_folder_and_its_day_files_stay(self):
        self.install()
        self.server = GameServer(self.dir)
        self.program = Program(self.dir, copy=False, start=False)
        env = dict(os.environ, PATH=os.path.join(self.prefix, "bin") + ":" + os.environ["PATH"])
        self.program.process = subprocess.Popen(["quelt"], cwd=self.dir, env=env,
                                                stdout=subprocess.DEVNULL,
                                                stderr=subprocess.DEVNULL)
        self.server.wait_connected()
        wid = self.program.main_window()
        self.assertIn('"quelt", "quelt"', run("xprop", "-id", str(wid), "WM_CLASS"))
        self.server.command(r"text Welcome home.\r\n")
        folder = os.path.join(self.prefix, "lib/quelt")

        def day_files():
            return [f for f in os.listdir(folder) if re.fullmatch(r"quelt\d{6}\.log", f)]

        logs = wait_for(day_files, "a day file beside the installed program")
        self.assertIn(b"Welcome home.", open(os.path.join(folder, logs[0]), "rb").read())
        self.assertEqual([f for f in os.listdir(self.dir) if f.endswith(".log")], [])
        self.program.stop()

        run("sh", os.path.join(os.path.dirname(__file__), "../../scripts/uninstall.sh"),
            self.prefix)
        kept = {("lib", None), ("lib/quelt", None), (f"lib/quelt/{logs[0]}", None)}
        self.assertEqual(tree(self.prefix), self.before | kept)


if __name__ == "__main__":
    unittest.main(verbosity=2)
