#pragma once

class QWidget;

// A window minimized by the program and then hidden keeps, on X11, the hint "start minimized" that the minimize
// left on it; window managers honour it when the window is shown again, so a restore would bring back an icon in
// the task bar rather than the window. This takes the hint back. Elsewhere it does nothing.
void clearMinimizedHint(QWidget& window);

// Gives tool window `window` a task-bar button, or keeps it out of the task bar. Qt's tool windows are kept out of
// it on Windows but only hinted as utility windows on X11, which many task bars still list; and on X11 Qt marks them
// as belonging to another window, which keeps them out of the rest. Call it whenever the window is shown, both
// before and after Qt shows it (the Show and ShowToParent events): the window manager forgets the choice whenever
// the window is hidden, and Qt marks it again.
void setInTaskBar(QWidget& window, bool inTaskBar);
