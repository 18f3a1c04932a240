#include "ui/widgets/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

#if QT_CONFIG(xcb)
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

} // namespace
#endif

void clearMinimizedHint(QWidget& window)
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window.windowHandle() || !window.windowHandle()->handle())
        return;
    const auto id = xcb_window_t(window.winId());
    // WM_HINTS: flags, input, initial_state, ... (ICCCM 4.1.2.4); StateHint says initial_state is set.
    constexpr uint32_t stateHint = 1u << 1;
    constexpr uint32_t normalState = 1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (!reply)
        return;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= int(3 * sizeof(uint32_t))) {
        const int count = xcb_get_property_value_length(reply) / int(sizeof(uint32_t));
        auto* hints = static_cast<uint32_t*>(xcb_get_property_value(reply));
        if ((hints[0] & stateHint) && hints[2] != normalState) {
            hints[2] = normalState;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                                uint32_t(count), hints);
            xcb_flush(connection);
        }
    }
    std::free(reply);
#else
    Q_UNUSED(window);
#endif
}

void setInTaskBar(QWidget& window, bool inTaskBar)
{
#if QT_CONFIG(xcb)
    // The offscreen platform answers for X11 too, but without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskBar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskBar == XCB_ATOM_NONE)
        return;
    // Before the window is mapped the property is ours to write; Qt adds its own states to what it holds when it
    // maps the window, so the request stays.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    std::vector<xcb_atom_t> states;
    if (reply && reply->format == 32) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(held, held + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    const auto skipping = std::find(states.begin(), states.end(), skipTaskBar);
    if ((skipping == states.end()) != inTaskBar) {
        if (inTaskBar)
            states.erase(skipping);
        else
            states.push_back(skipTaskBar);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.data());
    }
    if (inTaskBar) {
        // Qt marks every tool window as belonging to another (WM_TRANSIENT_FOR: its parent, or the program as a
        // whole), and task bars leave such windows to the one they belong to, hidden or not. Qt writes it again
        // whenever it shows the window, so this is asked once the window is shown too.
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    // A window already mapped may already be managed: then only a request to the root window changes its state
    // (EWMH: _NET_WM_STATE, 0 = remove, 1 = add). The window manager drops its states whenever the window is hidden.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = state;
    request.data.data32[0] = inTaskBar ? 0 : 1;
    request.data.data32[1] = skipTaskBar;
    request.data.data32[3] = 1; // from an application
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (geometry) {
        xcb_send_event(connection, 0, geometry->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        std::free(geometry);
    }
    xcb_flush(connection);
#elif defined(Q_OS_WIN)
    // Qt gives tool windows WS_EX_TOOLWINDOW, which keeps them out of the task bar and gives them their slim title
    // bar; WS_EX_APPWINDOW puts a window in the task bar whatever else it is, owned or not, and keeps its look.
    const auto handle = reinterpret_cast<HWND>(window.winId());
    const LONG_PTR style = GetWindowLongPtrW(handle, GWL_EXSTYLE);
    const LONG_PTR wanted = inTaskBar ? style | WS_EX_APPWINDOW : style & ~LONG_PTR(WS_EX_APPWINDOW);
    if (wanted == style)
        return;
    // The task bar looks at a window's styles when it is shown: one shown already is shown again, without being
    // activated, for the task bar to see the change.
    const bool shown = IsWindowVisible(handle);
    if (shown)
        ShowWindow(handle, SW_HIDE);
    SetWindowLongPtrW(handle, GWL_EXSTYLE, wanted);
    if (shown)
        ShowWindow(handle, SW_SHOWNA);
#else
    Q_UNUSED(window);
    Q_UNUSED(inTaskBar);
#endif
}
