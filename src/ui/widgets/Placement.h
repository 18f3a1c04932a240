#pragma once

#include <QLatin1StringView>
#include <QRect>
#include <QScreen>
#include <QWidget>

// A control of a window's fixed layout: made in `parent` under its own name (the name tests and screen readers find
// it by), in its box.
template <typename Control>
Control* place(QWidget* parent, const char* name, const QRect& rect)
{
    auto* control = new Control(parent);
    control->setObjectName(QLatin1StringView(name));
    control->setGeometry(rect);
    return control;
}

// The window manager may still move it, but asked plainly a window opens in the middle of the screen it is on,
// between the panels.
inline void centreOnScreen(QWidget& window)
{
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - window.frameGeometry().center() + window.pos());
}
