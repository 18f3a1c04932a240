#include "platform/DesktopDetection.h"
#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"

#if defined(Q_OS_WIN)
#include "platform/windows/WindowsWallpaper.h"
#elif !defined(Q_OS_MACOS)
#include "platform/linux/CinnamonWallpaper.h"
#include "platform/linux/GnomeWallpaper.h"
#include "platform/linux/MateWallpaper.h"
#include "platform/linux/X11RootWallpaper.h"
#endif

std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment)
{
    const DetectedDesktop detected = detectDesktop(environment);
    switch (detected.desktop) {
#if defined(Q_OS_WIN)
    case Desktop::Windows:
        return std::make_unique<WindowsWallpaper>();
#elif !defined(Q_OS_MACOS)
    case Desktop::Gnome:
    case Desktop::Unity:
    case Desktop::Budgie:
    case Desktop::Pantheon:
        return std::make_unique<GnomeWallpaper>(detected.name);
    case Desktop::Cinnamon:
        return std::make_unique<CinnamonWallpaper>();
    case Desktop::Mate:
        return std::make_unique<MateWallpaper>();
    case Desktop::PlainX11:
        return std::make_unique<X11RootWallpaper>(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
#endif
    default:
        break;
    }
    // The bitmap is still written; the user hears once where it is and what the desktop is.
    return std::make_unique<UnsupportedWallpaper>(detected.name);
}
