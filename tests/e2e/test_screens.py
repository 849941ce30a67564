"""The window on the screens players have: a small laptop's, a netbook's, each with a panel, under
a window manager that places windows itself (icewm) and one that keeps the place a program asks
for (Openbox); and two monitors with the primary one on the right. The whole frame, the input
line at its bottom included, must open within the desktop's work area, on the primary monitor."""

import re
import subprocess
import unittest

from desktop import (DESIGN, DesktopTest, OtherDesktop, outer_geometry, run, screenshot,
                     wait_for)

# A panel along the bottom that reserves its height, for a window manager that has none.
BOTTOM_PANEL = ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
                "--height", "24", "--SetDockType", "true", "--SetPartialStrut", "true"]


def work_area():
    """The desktop's work area (x, y, width, height) as the window manager says it, or None."""
    found = re.findall(r"\d+", run("xprop", "-root", "_NET_WORKAREA", check=False).split("=")[-1])
    return tuple(int(v) for v in found[:4]) if len(found) >= 4 else None


def within(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


class ScreensTest(DesktopTest):
    def open_on(self, screen, window_manager, panel=None, monitors=()):
        """Opens the program on a desktop of this screen size and window manager, once the panel
        has taken its part of the screen; the frame once it rests, the work area, and the
        screenshot's path."""
        height = int(screen.split("x")[1])
        with OtherDesktop(*window_manager, screen=screen):
            for monitor in monitors:
                run("xrandr", "--setmonitor", *monitor)
            panel_process = panel and subprocess.Popen(panel, stdout=subprocess.DEVNULL,
                                                       stderr=subprocess.DEVNULL)
            try:
                area = wait_for(lambda: (lambda a: a if a and a[3] < height else None)(
                    work_area()), "the panel's part of the screen taken", timeout=30)
                program = self.start()
                wid = program.main_window()
                seen = []

                def resting():
                    frame = outer_geometry(wid)[0]
                    seen.append(frame)
                    return frame if frame and seen[-3:] == [frame] * 3 else None

                frame = wait_for(resting, "the frame at rest", interval=0.2)
                shot = screenshot(f"screen-{screen}-{window_manager[0]}.png")
                print(f"  {screen}, {window_manager[0]}: frame {frame}, work area {area}",
                      flush=True)
                program.stop()
                self.server.stop()
                self.program = self.server = None
                return frame, area, shot
            finally:
                if panel_process:
                    panel_process.kill()
                    panel_process.wait()

    def test_small_screens_with_a_panel_hold_the_whole_window(self):
        for screen in ("1366x768", "1280x720", "1024x600"):
            for manager, panel in ((["icewm"], None), (["openbox"], BOTTOM_PANEL)):
                with self.subTest(screen=screen, window_manager=manager[0]):
                    frame, area, shot = self.open_on(screen, manager, panel)
                    self.assertTrue(within(frame, area),
                                    f"frame {frame} outside the work area {area} ({shot})")
                    # Narrower than the design only where the screen is, and as high as the
                    # design or the whole work area.
                    self.assertEqual(frame[2], min(DESIGN[2], area[2]), frame)
                    self.assertEqual(frame[3], min(DESIGN[3], area[3]), frame)

    def test_a_large_screen_keeps_the_design(self):
        for manager, panel in ((["icewm"], None), (["openbox"], BOTTOM_PANEL)):
            with self.subTest(window_manager=manager[0]):
                frame, _, _ = self.open_on("1280x1024", manager, panel)
                self.assertEqual(frame, DESIGN)

    def test_two_monitors_open_on_the_primary_one_on_the_right(self):
        monitors = (["left", "1280/338x1024/270+0+0", "none"],
                    ["*right", "1280/338x1024/270+1280+0", "none"])
        frame, _, shot = self.open_on("2560x1024", ["icewm"], monitors=monitors)
        left, top, width, height = DESIGN
        self.assertEqual(frame, (1280 + left, top, width, height), shot)


if __name__ == "__main__":
    unittest.main(verbosity=2)
