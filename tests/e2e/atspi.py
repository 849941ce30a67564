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
