"""The built program on a real desktop against the fixture server: a whole session."""

import re
import time
import unittest

import subprocess

from desktop import (DESIGN, STAMP, TWO_LINES, DesktopTest, coloured_pixels, error_box,
                     file_lines, mapped, open_file_menu, outer_geometry, run, screenshot,
                     wait_for, windows, wm_state)




def wait_for_design(wid, timeout=10.0):
    seen = []
    try:
        wait_for(lambda: seen.append(outer_geometry(wid)[0]) or seen[-1] == DESIGN,
                 "the designed place", timeout=timeout)
    except AssertionError as failure:
        raise AssertionError(f"{failure}; the frame stood at {seen[-1]}") from None


class SessionTest(DesktopTest):
    def test_a_whole_session_from_greeting_to_farewell(self):
        program = self.start()
        wid = program.main_window()
        self.server.command(r"text Hello, <b>adventurer</b>.\r\n")
        wait_for(lambda: re.fullmatch(STAMP + rb"Hello, <b>adventurer</b>\.\r\n",
                                      program.day_file()), "the greeting in the day file")

        # The designed place and size are the frame's.
        wait_for_design(wid)
        outer, inner = outer_geometry(wid)
        self.assertNotIn("_NET_WM_STATE_MAXIMIZED", wm_state(wid))

        # Select the pane's text with the mouse: X's primary selection then holds what it shows.
        x, y, w, h = inner
        run("xdotool", "mousemove", "--sync", str(x + 6), str(y + 30), "mousedown", "1",
            "mousemove", "--sync", str(x + w - 20), str(y + h - 60), "mouseup", "1")
        shown = wait_for(lambda: run("xclip", "-o", "-selection", "primary", check=False),
                         "the pane's selection")
        self.assertRegex(shown, r"^\d\d:\d\d Hello, <b>adventurer</b>\.\n?$")

        # The next tick gives the focus back to the input line: nothing outside shows when.
        time.sleep(0.3)
        run("xdotool", "type", "--delay", "10", "say hi")
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received() == b"say hi\r\n", "the typed line on the wire")
        screenshot("session.png")

        open_file_menu()
        run("xdotool", "key", "q")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.server.received(), b"say hi\r\nQuit\r\nquit\r\n")
        self.assertRegex(program.day_file(),
                         rb"^" + STAMP + rb"Hello, <b>adventurer</b>\.\r\n" + STAMP +
                         rb"say hi\r\n" + STAMP + rb"Quit\r\n$")

    def test_the_close_box_says_quit_only(self):
        program = self.start()
        wid = program.main_window()
        # The window manager's close: icewm closes the active window on Alt+F4.
        run("xdotool", "windowactivate", "--sync", str(wid), check=False)
        run("xdotool", "key", "alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.server.received(), b"quit\r\n")
        self.assertEqual(program.day_file(), b"")

    def test_a_refused_connect_shows_the_box_and_never_the_window(self):
        program = self.start(server=False)
        box = wait_for(error_box, "the error box on the screen")
        screenshot("refused.png")
        # The main window may exist unmapped (its native window is made before the connect);
        # what counts is that it is never on the screen.
        self.assertEqual([w for w in windows("^Quelt Client 0.1$") if mapped(w)], [])
        run("xdotool", "windowactivate", "--sync", str(box), check=False)
        run("xdotool", "key", "Return")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(windows("^Quelt Client 0.1$"), [])

    def test_a_drag_in_the_pane_shows_its_highlight_while_held_and_after(self):
        program = self.start()
        wid = program.main_window()
        self.server.command(r"text A long line of the realm's text to select.\r\n")
        wait_for(lambda: program.day_file(), "the line in the day file")
        wait_for_design(wid)
        x, y, w, h = outer_geometry(wid)[1]
        band = (x + 2, y + 24, 300, 12)  # the first row of the pane, below the menu bar
        self.assertEqual(coloured_pixels(*band), 0, "a highlight before any drag")
        run("xdotool", "mousemove", "--sync", str(x + 6), str(y + 30), "mousedown", "1",
            "mousemove", "--sync", str(x + 250), str(y + 30))
        time.sleep(0.5)  # five ticks, each of which would take the keyboard back
        held = coloured_pixels(*band)
        screenshot("drag-held.png")
        run("xdotool", "mouseup", "1")
        time.sleep(0.5)
        released = coloured_pixels(*band)
        screenshot("drag-released.png")
        self.assertGreater(held, 100, "no highlight while the button is held")
        self.assertGreater(released, 100, "no highlight after the release")
        self.assert_typing_reaches_the_server("look")  # the keyboard is back in the input

    def test_the_editing_keys_send_what_they_leave(self):
        program = self.start()
        program.main_window()
        self.assert_editing_keys_send()

    def test_two_lines_pasted_or_middle_clicked_send_only_the_first(self):
        program = self.start()
        wid = program.main_window()
        wait_for_design(wid)
        _, (x, y, w, h) = outer_geometry(wid)
        input_line = (x + w // 2, y + h - 10)  # the input line fills the panel at the bottom
        for selection in ("clipboard", "primary"):
            with self.subTest(selection=selection):
                subprocess.run(["xclip", "-selection", selection], input=TWO_LINES.encode(),
                               check=True)
                if selection == "clipboard":
                    run("xdotool", "key", "ctrl+v")
                else:
                    run("xdotool", "mousemove", "--sync", str(input_line[0]),
                        str(input_line[1]), "click", "2")
                run("xdotool", "key", "Return")
                sent = b"north\r\n" * (2 if selection == "primary" else 1)
                wait_for(lambda: self.server.received() == sent, f"{sent!r} on the wire")
        time.sleep(0.3)  # nothing more follows
        self.assertEqual(self.server.received(), b"north\r\nnorth\r\n")
        self.assertEqual(file_lines(program.day_file()), [b"north", b"north"])

    def test_the_maximized_show_command(self):
        # (The minimized one hides into the notification area: see test_tray.py.)
        program = self.start("-maximized")
        wid = program.main_window()
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in wm_state(wid), "a maximized window")


if __name__ == "__main__":
    unittest.main(verbosity=2)
