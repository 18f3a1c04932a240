/*
 * Builds the result for a session no setter serves: never ok, flagged to be said once a run, with
 * the bitmap's path in the system's separators and the session's name in the message.
 */
#include "platform/UnsupportedWallpaper.h"

#include <QCoreApplication>
#include <QDir>

WallpaperSetter::Result UnsupportedWallpaper::apply(const QString& bitmapPath)
{
    return Result{false,
                  QCoreApplication::translate("UnsupportedWallpaper",
                                                     "Tapestrel wrote the wallpaper to %1, but it cannot tell this "
                                                     "desktop (%2) to show it. Set that file as your wallpaper in "
                                                     "the desktop's own settings.")
                             .arg(QDir::toNativeSeparators(bitmapPath), m_session),
                  true};
}
