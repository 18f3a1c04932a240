/*
 * Gives the Windows directory as a QString, converted from the wide API string.
 */
#include "platform/WindowsDirectory.h"

#include "platform/windows/WindowsWallpaperApi.h"

QString windowsDirectory() { return QString::fromStdWString(WindowsWallpaperApi::windowsDirectory()); }
