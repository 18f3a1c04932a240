#pragma once

#include <QImage>
#include <QString>

// What an X display's root window shows, read from outside the program (xwd, then ImageMagick), as any user's tool
// would see it.
namespace RootWindow {

// The whole root window of `display` (DISPLAY when empty); a null image when it cannot be read.
QImage grab(const QString& display = {});

} // namespace RootWindow
