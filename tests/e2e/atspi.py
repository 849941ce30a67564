"""The program as assistive technology finds it on the accessibility bus (AT-SPI): its
application and its controls by name. For the system's Python, which has pyatspi."""

import pyatspi
from gi.repository import GLib

from desktop import DesktopTest, wait_for


def find(node, predicate, depth=0):
    if node is None or depth > 12:
        return None
    try:
        if predicate(node):
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except GLib.GError as error:
        # An object that went away while the tree was walked (the input line made anew as a
        # password field, or back) is no longer there to be found.
        if "No such object" in str(error):
            return None
        raise
    for child in children:
        found = find(child, predicate, depth + 1)
        if found:
            return found
    return None


class AtSpiTest(DesktopTest):
    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def application(self):
        self.pump()
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "quelt":
                return app
        return None

    def control(self, app, name):
        return wait_for(lambda: find(app, lambda n: n.name == name), "the control " + name)


def keep_settings_private():
    """Makes the accessibility bus's launcher, when the session bus starts it, keep the desktop's
    settings (whose toolkit-accessibility and screen-reader-enabled it gives as the status's
    IsEnabled and ScreenReaderEnabled) in memory: each test starts from the defaults, both off,
    and leaves the user's own settings as they were. Called before anything asks for the bus."""
    from gi.repository import Gio
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                  "UpdateActivationEnvironment",
                  GLib.Variant("(a{ss})", ({"GSETTINGS_BACKEND": "memory"},)), None,
                  Gio.DBusCallFlags.NONE, -1, None)


def set_reader_status(name, value):
    """Sets one of org.a11y.Status's properties (ScreenReaderEnabled, IsEnabled), as a desktop's
    screen-reader switch or a reader that starts does."""
    from gi.repository import Gio
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", value))),
                  None, Gio.DBusCallFlags.NONE, -1, None)


def reader_status():
    """org.a11y.Status's properties as the accessibility bus's launcher gives them."""
    from gi.repository import Gio
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    return bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                         "GetAll", GLib.Variant("(s)", ("org.a11y.Status",)), None,
                         Gio.DBusCallFlags.NONE, -1, None).unpack()[0]
