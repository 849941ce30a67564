#!/usr/bin/python3
"""A scripted StatusNotifierWatcher and host on the session bus, as a panel's tray is to a
program with a StatusNotifierItem. It prints "registered SERVICE" for each item that registers,
and takes commands on its input: "tip" prints the registered item's tool tip title, "activate"
activates it as a click on it would. Run with the system's Python, which has GLib's bindings."""

import sys

from gi.repository import Gio, GLib

WATCHER = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""

items = []  # (bus name, object path)


def call(method, parameters, sender, reply):
    if method == "RegisterStatusNotifierItem":
        (service,) = parameters.unpack()
        # An item names its bus name, or only its object path on the caller's connection.
        items.append((sender, service) if service.startswith("/") else
                     (service, "/StatusNotifierItem"))
        print("registered", items[-1][0], flush=True)
    reply.return_value(None)


def get(name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", [service for service, _ in items])
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def item(bus, method, *parameters):
    service, path = items[-1]
    return bus.call_sync(service, path, *method, *parameters, Gio.DBusCallFlags.NONE, 5000, None)


def command(bus, source, _condition):
    line = source.readline()
    if not line:
        loop.quit()
        return False
    if line.strip() == "tip":
        tip = item(bus, ("org.freedesktop.DBus.Properties", "Get"),
                   GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "ToolTip")),
                   GLib.VariantType("(v)")).unpack()[0]
        print("tip", tip[2], flush=True)
    elif line.strip() == "activate":
        item(bus, ("org.kde.StatusNotifierItem", "Activate"), GLib.Variant("(ii)", (10, 10)),
             None)
        print("activated", flush=True)
    return True


def acquired(bus, _name):
    print("watching", flush=True)


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.register_object("/StatusNotifierWatcher", Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0],
                    lambda _b, sender, _p, _i, method, parameters, reply:
                        call(method, parameters, sender, reply),
                    lambda _b, _s, _p, _i, name: get(name), None)
Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
                               acquired, None)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda s, c: command(bus, s, c))
loop.run()
