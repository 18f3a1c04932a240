/*
 * Gives the Windows directory from the wallpaper API on Windows and an empty string elsewhere.
 */
#include "platform/WindowsDirectory.h"

#ifdef Q_OS_WIN
#include "platform/windows/WindowsWallpaperApi.h"

QString windowsDirectory() { return QString::fromStdWString(WindowsWallpaperApi::windowsDirectory()); }
#else
QString windowsDirectory() { return QString(); }
#endif
