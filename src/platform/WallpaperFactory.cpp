#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"

std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment)
{
    QString session = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    if (session.isEmpty())
        session = environment.value(QStringLiteral("DESKTOP_SESSION"));
    if (session.isEmpty())
        session = QStringLiteral("an unknown desktop");
    return std::make_unique<UnsupportedWallpaper>(session);
}
