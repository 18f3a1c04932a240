/*
 * Edits two X11 window properties directly over Qt's xcb connection: WM_HINTS, to turn a leftover
 * minimized initial state back to normal, and _NET_WM_STATE, to add the skip-taskbar state. Each
 * reads the property, changes only what it needs, writes the whole value back with REPLACE and
 * flushes so the request leaves at once. Without xcb support in Qt, or when the application is not
 * on X11, both do nothing.
 */
#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#endif

#if QT_CONFIG(xcb)
namespace {

// Interns `name`, creating the atom if the server lacks it; a failed request gives XCB_ATOM_NONE.
// The reply is malloc'd by xcb, so free() and not delete releases it.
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
    // Without a native window there are no hints to clear; asking winId() here would create one.
    if (!x11 || !window.windowHandle() || !window.windowHandle()->handle())
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    // WM_HINTS: flags, input, initial_state, ... (ICCCM 4.1.2.4); StateHint says initial_state is set.
    constexpr uint32_t stateHint = 1u << 1;
    constexpr uint32_t normalState = 1;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
    if (!reply)
        return;
    // Only a 32-bit property with at least three words has initial_state at hints[2]; the whole
    // read length is written back, so the other fields stay.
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

void keepOutOfTaskBar(QWidget& window)
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    const auto id = xcb_window_t(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    const xcb_atom_t skipTaskBar = atom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skipTaskBar == XCB_ATOM_NONE)
        return;
    // Qt adds its own states to what the property holds when it maps the window, so the request stays.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    std::vector<xcb_atom_t> states;
    if (reply && reply->format == 32) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        states.assign(held, held + xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t)));
    }
    std::free(reply);
    // An atom already listed is not added twice.
    if (std::find(states.begin(), states.end(), skipTaskBar) != states.end())
        return;
    states.push_back(skipTaskBar);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32, uint32_t(states.size()),
                        states.data());
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}
