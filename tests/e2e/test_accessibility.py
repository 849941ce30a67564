"""What a screen reader sees of the program, through the desktop's accessibility bus (AT-SPI) on
a private session bus, with no screen reader running when the program starts: the controls'
names, a server line arriving on the pane as a text insertion and said (an announcement, or a
notification) while the focus stays in the input line once the bus says a reader listens, and
nothing said before, nor anything of a masked password. Run with the system's Python, which has
pyatspi."""

import time
import unittest

import pyatspi

from atspi import AtSpiTest, find, keep_settings_private, reader_status, set_reader_status
from desktop import run, wait_for


class AccessibilityTest(AtSpiTest):
    EVENTS = ("object:text-changed:insert", "object:state-changed:showing",
              "object:property-change:accessible-name", "object:announcement")

    def setUp(self):
        super().setUp()
        keep_settings_private()
        # No screen reader, as the desktop's status says (each test's starts so).
        set_reader_status("ScreenReaderEnabled", False)
        set_reader_status("IsEnabled", False)
        self.events = []
        pyatspi.Registry.registerEventListener(self.heard, *self.EVENTS)

    def tearDown(self):
        pyatspi.Registry.deregisterEventListener(self.heard, *self.EVENTS)
        super().tearDown()

    def heard(self, event):
        self.events.append((event.type, event.source.getRole(), event.source.name,
                            str(event.any_data), event.detail1))

    def seen(self, kind, role, text):
        self.pump()
        return [e for e in self.events if e[0].startswith(kind) and e[1] == role and
                text in (e[2] + e[3])]

    def said(self, text):
        """What was said that has text: as Qt 6.8 and later say it, an announcement of the
        window's, or before, as a notification that appears named with the line."""
        return ([e[3] for e in self.seen("object:announcement", pyatspi.ROLE_FRAME, text)] +
                [e[2] for e in self.seen("object:state-changed:showing",
                                         pyatspi.ROLE_NOTIFICATION, text) if e[4]])

    def shown(self, line):
        """Sends line and waits for it on the pane; what its tick says was sent before."""
        self.server.command(rf"text {line}\r\n")
        wait_for(lambda: self.seen("object:text-changed:insert", pyatspi.ROLE_TEXT, line),
                 f"{line!r} on the pane")

    def test_nothing_is_said_while_the_bus_says_no_screen_reader_listens(self):
        program = self.start()
        program.main_window()
        wait_for(self.application, "the program on the accessibility bus")
        self.assertEqual(reader_status(), {"ScreenReaderEnabled": False, "IsEnabled": False})
        self.shown("Nobody hears this.")
        self.shown("Nor this.")  # a tick later
        self.assertEqual(self.said("this."), [])
        notifications = [e for e in self.events if e[1] == pyatspi.ROLE_NOTIFICATION]
        self.assertEqual(notifications, [])

        # The desktop's screen-reader switch, turned on while the program runs.
        set_reader_status("ScreenReaderEnabled", True)
        self.server.command(r"text You see a brass lantern.\r\n")
        self.assertEqual(wait_for(lambda: self.said("brass"), "the line said"),
                         ["You see a brass lantern."])

        # Off again: the switch turned the toolkits' accessibility (IsEnabled) on with it, and
        # leaves it on; then a reader started by hand, which turns only that on.
        self.assertEqual(reader_status(), {"ScreenReaderEnabled": True, "IsEnabled": True})
        set_reader_status("ScreenReaderEnabled", False)
        set_reader_status("IsEnabled", False)
        self.shown("Silence again.")
        self.shown("Still silent.")
        self.assertEqual(self.said("ilen"), [])
        set_reader_status("IsEnabled", True)
        self.server.command(r"text A bell tolls.\r\n")
        self.assertEqual(wait_for(lambda: self.said("bell"), "the line said"), ["A bell tolls."])

    def test_names_a_line_heard_while_typing_and_no_password(self):
        program = self.start()
        program.main_window()
        app = wait_for(self.application, "the program on the accessibility bus")
        set_reader_status("ScreenReaderEnabled", True)  # a reader started after the program
        pane = self.control(app, "Game output")
        self.assertEqual(pane.getRole(), pyatspi.ROLE_TEXT)
        self.assertTrue(pane.getState().contains(pyatspi.STATE_MULTI_LINE))
        self.assertFalse(pane.getState().contains(pyatspi.STATE_EDITABLE))
        command = self.control(app, "Command")
        wait_for(lambda: command.getState().contains(pyatspi.STATE_FOCUSED), "the input's focus")
        run("xdotool", "type", "--delay", "20", "loo")

        self.server.command(r"text You see a brass lantern.\r\n")

        inserted = wait_for(lambda: self.seen("object:text-changed:insert", pyatspi.ROLE_TEXT,
                                              "brass lantern"), "the insertion on the pane")
        self.assertRegex(inserted[0][3], r"^\d\d:\d\d You see a brass lantern\.\n$")
        said = wait_for(lambda: self.said("brass"), "the line said")
        self.assertEqual(said, ["You see a brass lantern."])  # without the stamp
        self.assertTrue(command.getState().contains(pyatspi.STATE_FOCUSED))
        self.assertRegex(pane.queryText().getText(0, -1), r"You see a brass lantern\.\n$")

        # A password prompt: what is typed reaches the server, and nothing of it the bus.
        run("xdotool", "key", "ctrl+a", "BackSpace")
        self.server.command(r"text \xff\xfb\x01Password: ")
        wait_for(lambda: "Password" in pane.queryText().getText(0, -1), "the prompt")
        # A password text to the reader, whose key echo then says nothing of it: a new object,
        # since readers keep the role of one they know.
        command = wait_for(lambda: find(app, lambda n: n.name == "Command" and
                                        n.getRole() == pyatspi.ROLE_PASSWORD_TEXT),
                           "a password field")
        time.sleep(0.3)
        self.pump()
        before = len(self.events)
        run("xdotool", "type", "--delay", "20", "hunter2")
        def keys_heard():
            self.pump()
            return len([e for e in self.events[before:]
                        if e[0].startswith("object:text-changed:insert")]) >= 7

        wait_for(keys_heard, "the seven keys on the bus")
        self.assertNotIn("hunter", command.queryText().getText(0, -1))
        run("xdotool", "key", "Return")
        wait_for(lambda: self.server.received().endswith(b"hunter2\r\n"), "the password sent")
        self.server.command(r"text \xff\xfc\x01\r\n")
        wait_for(lambda: find(app, lambda n: n.name == "Command" and
                              n.getRole() == pyatspi.ROLE_TEXT), "a plain text again")
        self.pump()
        # Each key is an insertion of its own: what they carried, put together.
        typed = "".join(e[3] for e in self.events[before:] if e[0].startswith("object:text"))
        self.assertNotIn("hunter", typed)
        self.assertNotIn("hunter", "".join(e[2] for e in self.events[before:]))

        # The icon in the notification area has a name too.
        icon = wait_for(lambda: find(app, lambda n: n.name == "Quelt client"), "the icon")
        self.assertIsNotNone(icon)


if __name__ == "__main__":
    unittest.main(verbosity=2)
