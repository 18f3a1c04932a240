#pragma once

class QWidget;

// A window minimized by the program and then hidden keeps, on X11, the hint "start minimized" that the minimize
// left on it; window managers honour it when the window is shown again, so a restore would bring back an icon in
// the task bar rather than the window. This takes the hint back. Elsewhere it does nothing.
void clearMinimizedHint(QWidget& window);

// Asks the window manager to leave `window` out of the task bar. Qt's tool windows are kept out of it on Windows
// but only hinted as utility windows on X11, which many task bars still list. Call it from the window's show event,
// every time: the window manager drops the request whenever the window is hidden.
void keepOutOfTaskBar(QWidget& window);
