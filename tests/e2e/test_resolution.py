"""The window's design rule at the resolutions desktops set from their scaling setting (the
X resource Xft.dpi): the frame keeps its place and outer size on the X server, and the panel and
the input line inside follow the window font's text, as their places on the screen (read through
the accessibility bus) show. Run with the system's Python, which has pyatspi."""

import os
import subprocess
import unittest

import pyatspi

from atspi import AtSpiTest
from desktop import DESIGN, outer_geometry, screenshot, wait_for


def set_resolution(dpi):
    subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True, check=True)


def scaled(value, text):
    """A design value for a window font whose text is text high, rounded half up."""
    return (value * text * 2 + 13) // 26


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return [box.x, box.y, box.width, box.height]


class ResolutionTest(AtSpiTest):
    def tearDown(self):
        set_resolution(96)
        super().tearDown()

    def layout_at(self, dpi, scale_factor=None):
        set_resolution(dpi)
        if scale_factor:
            os.environ["QT_SCALE_FACTOR"] = scale_factor
        try:
            program = self.start()
        finally:
            os.environ.pop("QT_SCALE_FACTOR", None)
        wid = program.main_window()
        app = wait_for(self.application, "the program on the accessibility bus")
        command = self.control(app, "Command")
        wait_for(lambda: outer_geometry(wid)[0] == DESIGN, "the frame at its designed place")
        screenshot(f"linux-{dpi}-dpi.png")
        layout = extents(command.parent), extents(command)
        program.stop()
        self.server.stop()
        self.program = self.server = None
        return layout

    def test_the_frame_holds_and_the_controls_follow_the_text_at_96_120_144_and_192(self):
        # A user's own factor for Qt counts as that much more resolution.
        for dpi, xft, scale_factor in ((96, 96, None), (120, 120, None), (144, 144, None),
                                       (192, 192, None), (192, 96, "2")):
            with self.subTest(dpi=dpi, scale_factor=scale_factor):
                (x, y, width, height), entry = self.layout_at(xft, scale_factor)
                # At 96 the design holds as it is; elsewhere the window font's text height,
                # about 13 * dpi / 96, sets the panel's height and the input line's offset.
                nominal = 13 * dpi / 96
                texts = [13] if dpi == 96 else range(int(nominal * 0.85), int(nominal * 1.3) + 1)
                fits = [t for t in texts if height == scaled(24, t) and
                        entry == [x, y + scaled(2, t), width, height - scaled(2, t)]]
                self.assertTrue(fits, f"panel {[x, y, width, height]}, input {entry}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
