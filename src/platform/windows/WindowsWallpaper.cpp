/*
 * Makes a bitmap the Windows wallpaper through the Qt-free wide-string API, and turns a refusal
 * into a translated message naming the path and the system's reason.
 */
#include "platform/windows/WindowsWallpaper.h"

#include "platform/windows/WindowsWallpaperApi.h"

#include <QCoreApplication>
#include <QDir>

WallpaperSetter::Result WindowsWallpaper::apply(const QString& bitmapPath)
{
    // Backslashes, so that the system and the message both see the Windows form of the path.
    const QString path = QDir::toNativeSeparators(bitmapPath);
    const WindowsWallpaperApi::Result told = WindowsWallpaperApi::setDesktopWallpaper(path.toStdWString());
    if (told.ok)
        return {};
    return Result{false,
                  QCoreApplication::translate("WindowsWallpaper",
                                              "Windows did not take %1 as the wallpaper: %2.")
                      .arg(path, QString::fromStdWString(told.error)),
                  false};
}
