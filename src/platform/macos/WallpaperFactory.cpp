/*
 * Always gives the macOS setter; the environment plays no part.
 */
#include "platform/WallpaperSetter.h"
#include "platform/macos/MacWallpaper.h"

std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment)
{
    Q_UNUSED(environment);
    return std::make_unique<MacWallpaper>();
}
