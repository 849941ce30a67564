#pragma once

// The few X11 calls the notification-area icon and the taskbar button need, on Qt's own xcb
// connection (but ServerTime()). Everything returns quietly when the program does not run on X11.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace X11 {

using Window = std::uint32_t;
// The X server's time, in milliseconds; 0 stands for none (the server's CurrentTime).
using Time = std::uint32_t;

// Qt's own xcb connection, or null when Qt does not run on the xcb platform.
xcb_connection_t* Connection();
// True when Qt runs on the xcb platform.
bool Available();
// The root window of the default screen.
Window Root();

// The XEmbed notification area's manager window (owner of _NET_SYSTEM_TRAY_S<screen>), or 0.
Window TrayManager();
// The name of the program that made window (its process's name), as the X server's resource
// extension tells; empty where the server or the system cannot say.
std::string ProgramOf(Window window);
// Marks window as an XEmbed client that wants to be mapped (a change the tray is told of even
// when the flag was set already), and asks the tray to dock it.
void RequestDock(Window manager, Window window);

// Takes window off the screen, whatever Qt thinks of it: an icon window that a tray that ended
// left on the root window.
void Unmap(Window window);
// The new parent that event (an xcb event from Qt's native event filter) reports window was
// moved into, if it is one that does: a tray's window when it embeds it, the root window when
// the tray ends.
std::optional<Window> ReparentedTo(const void* event, Window window);

// Has the X server report to this program the client messages sent to the root window's
// structure listeners, among them a new tray manager's MANAGER announcement (Qt's own interest
// in the root window is kept).
void WatchRootStructure();
// The new tray manager that event (an xcb event from Qt's native event filter) announces, or 0.
Window TrayManagerAnnounced(const void* event);

// Whether window's _NET_WM_STATE holds _NET_WM_STATE_SKIP_TASKBAR.
bool SkipsTaskbar(Window window);
// Sets or clears the skip-taskbar state: on the property itself (read by the window manager
// when it maps the window) and, for a managed window, by asking the window manager.
void SetSkipTaskbar(Window window, bool skip, bool managed);

// Makes the hidden window ask to be iconic, or normal, when it is next mapped (the initial
// state of its WM_HINTS).
void SetStartState(Window window, bool iconic);

// The X server's time now, for an action that reached the program with none: the time of a change
// to a property of a window of the program's own. Qt's connection reads its own events, so the
// window and the wait for the change are on a connection of their own. 0 when it cannot say.
Time ServerTime();
// Records time as the player's last action in window (_NET_WM_USER_TIME), on the window its
// _NET_WM_USER_TIME_WINDOW names, else on window itself.
void SetUserTime(Window window, Time time);
// Whether the window manager takes requests to activate a window (_NET_ACTIVE_WINDOW).
bool ActivationSupported();
// Asks the window manager to activate window for the player's action at time; active: the
// program's window that is active now, or 0.
void RequestActivation(Window window, Time time, Window active);

// Whether event (an xcb event from Qt's native event filter) tells that the window manager
// changed the frame extents it reports for window.
bool FrameExtentsChanged(const void* event, Window window);

struct TClientGeometry {
    int Left, Top, Width, Height;
};
// Where window is on the root window and its size, as the X server has them now (what the window
// manager last made of them, not what the program last asked for); none when it cannot say.
std::optional<TClientGeometry> ClientGeometry(Window window);

struct TFrameExtents {
    int Left, Right, Top, Bottom;
};
// The frame's widths around window, as its window manager reports them now; none while it
// reports none.
std::optional<TFrameExtents> FrameExtents(Window window);

} // namespace X11
