#pragma once

class QWidget;

// A window minimized by the program and then hidden keeps, on X11, the hint "start minimized" that the minimize
// left on it; window managers honour it when the window is shown again, so a restore would bring back an icon in
// the task bar rather than the window. This takes the hint back. Elsewhere it does nothing.
void clearMinimizedHint(QWidget& window);
