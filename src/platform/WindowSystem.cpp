#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

void clearMinimizedHint(QWidget& window)
{
#if QT_CONFIG(xcb)
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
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
