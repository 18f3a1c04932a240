"""A desktop service that hangs: owns a name on the session bus, takes every method call sent to it and never
answers, so the caller waits until its own timeout. Prints "ready" once the name is ours; on SIGTERM prints how
many calls it swallowed to stderr.

    silent_service.py BUS_NAME
"""
import signal
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

name = sys.argv[1]
swallowed = 0


def drop_calls(_connection, message, incoming):
    # A filter runs before GDBus would answer "no such object": returning None drops the call unanswered.
    global swallowed
    if incoming and message.get_message_type() == Gio.DBusMessageType.METHOD_CALL:
        swallowed += 1
        return None
    return message


bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
bus.add_filter(drop_calls)
reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                      GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE, 5000, None)
if reply.unpack()[0] != 1:
    sys.exit(f"silent_service.py: {name} is owned by another process")

loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
print("ready", flush=True)
loop.run()
print(f"silent_service.py: swallowed {swallowed} calls to {name}", file=sys.stderr)
