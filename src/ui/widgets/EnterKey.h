#pragma once

class QWidget;

// Enter, and the keypad's Enter, press the push button that has the focus in `window`, as Space does: what users
// expect from every desktop. Qt's own buttons take Enter only inside dialogs. Call once the buttons exist.
void pressFocusedButtonOnEnter(QWidget& window);
