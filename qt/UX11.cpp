#include "UX11.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <fstream>

namespace X11 {

xcb_connection_t* Connection() {
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

namespace {

constexpr std::uint32_t SystemTrayRequestDock = 0;
constexpr std::uint32_t XEmbedMapped = 1;
constexpr std::uint32_t NetWmStateRemove = 0, NetWmStateAdd = 1;

int ScreenNumber() {
    const char* display = std::getenv("DISPLAY");
    const char* dot = display ? std::strrchr(display, '.') : nullptr;
    const char* colon = display ? std::strrchr(display, ':') : nullptr;
    return dot && colon && dot > colon ? std::atoi(dot + 1) : 0;
}

// Atoms live as long as the X server, and the program has one connection: each name is asked
// for once, not at every event that is checked against it.
xcb_atom_t Atom(const std::string& name) {
    static std::map<std::string, xcb_atom_t> known;
    if (const auto found = known.find(name); found != known.end())
        return found->second;
    xcb_connection_t* c = Connection();
    auto cookie = xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    if (atom != XCB_ATOM_NONE)
        known.emplace(name, atom);
    return atom;
}

// The 32-bit values of one of window's properties, up to count of them; none when it has no
// such property of that type.
std::optional<std::vector<std::uint32_t>> Words(Window window, xcb_atom_t property, xcb_atom_t type,
                                                std::uint32_t count) {
    xcb_connection_t* c = Connection();
    auto cookie = xcb_get_property(c, 0, window, property, type, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(c, cookie, nullptr);
    std::optional<std::vector<std::uint32_t>> words;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        words.emplace(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return words;
}

// The atoms of one of window's properties; none when it has no such property.
std::optional<std::vector<xcb_atom_t>> AtomList(Window window, const char* property) {
    return Words(window, Atom(property), XCB_ATOM_ATOM, 1024);
}

std::vector<xcb_atom_t> WmState(Window window) {
    return AtomList(window, "_NET_WM_STATE").value_or(std::vector<xcb_atom_t>{});
}

bool PropertyChanged(const void* event, Window window, const char* name) {
    const auto* generic = static_cast<const xcb_generic_event_t*>(event);
    if ((generic->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(event);
    return property->window == window && property->atom == Atom(name);
}

void SendClientMessage(Window to, Window about, xcb_atom_t type, std::uint32_t mask,
                       std::uint32_t d0, std::uint32_t d1, std::uint32_t d2, std::uint32_t d3) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = about;
    event.type = type;
    event.data.data32[0] = d0;
    event.data.data32[1] = d1;
    event.data.data32[2] = d2;
    event.data.data32[3] = d3;
    xcb_send_event(Connection(), 0, to, mask, reinterpret_cast<const char*>(&event));
}

} // namespace

bool Available() {
    return Connection() != nullptr;
}

Window Root() {
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int n = ScreenNumber(); n > 0 && it.rem > 1; --n)
        xcb_screen_next(&it);
    return it.data ? it.data->root : 0;
}

Window TrayManager() {
    xcb_connection_t* c = Connection();
    if (!c)
        return 0;
    const xcb_atom_t selection = Atom("_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber()));
    auto* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const Window owner = reply ? reply->owner : 0;
    std::free(reply);
    return owner;
}

namespace {

// Asks the resource extension for the process of window's client. The record the query takes
// is the one its own declaration names, taken from the query's type.
template <typename TAsk>
xcb_res_query_client_ids_cookie_t
AskProcessOf(xcb_connection_t* c, Window window,
             xcb_res_query_client_ids_cookie_t (*query)(xcb_connection_t*, uint32_t, const TAsk*)) {
    const TAsk ask{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return query(c, 1, &ask);
}

} // namespace

std::string ProgramOf(Window window) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return {};
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(c, &xcb_res_id);
    if (!res || !res->present)
        return {};
    auto* reply = xcb_res_query_client_ids_reply(
        c, AskProcessOf(c, window, xcb_res_query_client_ids), nullptr);
    if (!reply)
        return {};
    // The server answers only what was asked: each id here is a process id, one word long.
    std::uint32_t pid = 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply); it.rem;
         xcb_res_client_id_value_next(&it))
        if (xcb_res_client_id_value_value_length(it.data) == 1)
            pid = *xcb_res_client_id_value_value(it.data);
    std::free(reply);
    if (!pid)
        return {};
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

void Unmap(Window window) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    xcb_unmap_window(c, window);
    xcb_flush(c);
}

std::optional<Window> ReparentedTo(const void* event, Window window) {
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    if ((e->response_type & 0x7f) != XCB_REPARENT_NOTIFY)
        return std::nullopt;
    const auto* r = static_cast<const xcb_reparent_notify_event_t*>(event);
    if (r->window != window)
        return std::nullopt;
    return r->parent;
}

void WatchRootStructure() {
    xcb_connection_t* c = Connection();
    if (!c)
        return;
    auto* attributes =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, Root()), nullptr);
    const std::uint32_t mask =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    xcb_change_window_attributes(c, Root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
}

Window TrayManagerAnnounced(const void* event) {
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    if ((e->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return 0;
    const auto* m = static_cast<const xcb_client_message_event_t*>(event);
    static const xcb_atom_t manager = Atom("MANAGER");
    static const xcb_atom_t tray = Atom("_NET_SYSTEM_TRAY_S" + std::to_string(ScreenNumber()));
    if (m->type != manager || m->format != 32 || m->data.data32[1] != tray)
        return 0;
    return m->data.data32[2];
}

void RequestDock(Window manager, Window window) {
    xcb_connection_t* c = Connection();
    if (!c || !manager)
        return;
    const std::uint32_t info[2] = {0, XEmbedMapped}; // XEmbed version 0
    const xcb_atom_t xembedInfo = Atom("_XEMBED_INFO");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, xembedInfo, xembedInfo, 32, 2, info);
    SendClientMessage(manager, manager, Atom("_NET_SYSTEM_TRAY_OPCODE"), XCB_EVENT_MASK_NO_EVENT,
                      XCB_CURRENT_TIME, SystemTrayRequestDock, window, 0);
    xcb_flush(c);
}

bool SkipsTaskbar(Window window) {
    if (!Connection())
        return false;
    const std::vector<xcb_atom_t> atoms = WmState(window);
    return std::find(atoms.begin(), atoms.end(), Atom("_NET_WM_STATE_SKIP_TASKBAR")) != atoms.end();
}

void SetSkipTaskbar(Window window, bool skip, bool managed) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    const xcb_atom_t state = Atom("_NET_WM_STATE");
    const xcb_atom_t skipTaskbar = Atom("_NET_WM_STATE_SKIP_TASKBAR");
    if (managed) {
        // A managed window's state belongs to the window manager: ask it (source 1: an
        // application).
        SendClientMessage(Root(), window, state,
                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                          skip ? NetWmStateAdd : NetWmStateRemove, skipTaskbar, 0, 1);
    } else {
        std::vector<xcb_atom_t> atoms = WmState(window);
        atoms.erase(std::remove(atoms.begin(), atoms.end(), skipTaskbar), atoms.end());
        if (skip)
            atoms.push_back(skipTaskbar);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    }
    xcb_flush(c);
}

void SetStartState(Window window, bool iconic) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    // flags, input, initial state, icon pixmap, icon window, icon x and y, icon mask, group
    std::vector<std::uint32_t> hints = Words(window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9)
                                           .value_or(std::vector<std::uint32_t>{});
    hints.resize(9);
    constexpr std::uint32_t StateHint = 1u << 1, NormalState = 1, IconicState = 3;
    hints[0] |= StateHint;
    hints[2] = iconic ? IconicState : NormalState;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                        9, hints.data());
    xcb_flush(c);
}

Time ServerTime() {
    if (!Connection())
        return 0;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    Time time = 0;
    if (!xcb_connection_has_error(c)) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
        for (int n = screenNumber; n > 0 && it.rem > 1; --n)
            xcb_screen_next(&it);
        const Window window = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &mask);
        // Appending nothing changes nothing but still has the server report the change, with
        // its time.
        xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            0, nullptr);
        xcb_flush(c);
        // An error (the window could not be made, the property not changed) ends the wait: no
        // change will be reported then, and the time stays unknown (0).
        while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_PROPERTY_NOTIFY)
                time = reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
            std::free(event);
            if (type == XCB_PROPERTY_NOTIFY || type == 0)
                break;
        }
    }
    xcb_disconnect(c);
    return time;
}

void SetUserTime(Window window, Time time) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    const auto named = Words(window, Atom("_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW, 1);
    const Window holder = named && !named->empty() && named->front() ? named->front() : window;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, holder, Atom("_NET_WM_USER_TIME"),
                        XCB_ATOM_CARDINAL, 32, 1, &time);
    xcb_flush(c);
}

bool ActivationSupported() {
    if (!Connection())
        return false;
    const std::vector<xcb_atom_t> supported =
        AtomList(Root(), "_NET_SUPPORTED").value_or(std::vector<xcb_atom_t>{});
    return std::find(supported.begin(), supported.end(), Atom("_NET_ACTIVE_WINDOW")) !=
           supported.end();
}

void RequestActivation(Window window, Time time, Window active) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return;
    constexpr std::uint32_t FromApplication = 1;
    SendClientMessage(Root(), window, Atom("_NET_ACTIVE_WINDOW"),
                      XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                      FromApplication, time, active, 0);
    xcb_flush(c);
}

bool FrameExtentsChanged(const void* event, Window window) {
    return PropertyChanged(event, window, "_NET_FRAME_EXTENTS");
}

std::optional<TClientGeometry> ClientGeometry(Window window) {
    xcb_connection_t* c = Connection();
    if (!c || !window)
        return std::nullopt;
    const auto size = xcb_get_geometry(c, window);
    const auto place = xcb_translate_coordinates(c, window, Root(), 0, 0);
    xcb_get_geometry_reply_t* sized = xcb_get_geometry_reply(c, size, nullptr);
    xcb_translate_coordinates_reply_t* placed = xcb_translate_coordinates_reply(c, place, nullptr);
    std::optional<TClientGeometry> geometry;
    if (sized && placed)
        geometry = TClientGeometry{placed->dst_x, placed->dst_y, sized->width, sized->height};
    std::free(sized);
    std::free(placed);
    return geometry;
}

std::optional<TFrameExtents> FrameExtents(Window window) {
    xcb_connection_t* c = Connection();
    if (!c)
        return std::nullopt;
    const auto v = Words(window, Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
    if (!v || v->size() != 4)
        return std::nullopt;
    return TFrameExtents{int((*v)[0]), int((*v)[1]), int((*v)[2]), int((*v)[3])};
}

} // namespace X11
