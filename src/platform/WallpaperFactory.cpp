/*
 * Picks the wallpaper setter for the session that detectDesktop() reads from the given
 * environment. Only the cases of the platform being built are compiled, so on Windows or macOS
 * every Linux desktop, and any desktop without a case, falls through to UnsupportedWallpaper.
 * Setters that run tools or reach a display get the environment or its DISPLAY rather than the
 * process's own.
 */
#include "platform/DesktopDetection.h"
#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"

#if defined(Q_OS_WIN)
#include "platform/windows/WindowsWallpaper.h"
#elif defined(Q_OS_MACOS)
#include "platform/macos/MacWallpaper.h"
#else
#include "platform/linux/CinnamonWallpaper.h"
#include "platform/linux/GnomeWallpaper.h"
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/LxdeWallpaper.h"
#include "platform/linux/LxqtWallpaper.h"
#include "platform/linux/MateWallpaper.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/XfceWallpaper.h"
#endif

std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment)
{
    const DetectedDesktop detected = detectDesktop(environment);
    switch (detected.desktop) {
#if defined(Q_OS_WIN)
    case Desktop::Windows:
        return std::make_unique<WindowsWallpaper>();
#elif defined(Q_OS_MACOS)
    case Desktop::MacOS:
        return std::make_unique<MacWallpaper>();
#else
    // These four share the GNOME setter; it gets the detected name so its messages name the
    // desktop actually running.
    case Desktop::Gnome:
    case Desktop::Unity:
    case Desktop::Budgie:
    case Desktop::Pantheon:
        return std::make_unique<GnomeWallpaper>(detected.name);
    case Desktop::Cinnamon:
        return std::make_unique<CinnamonWallpaper>();
    case Desktop::Mate:
        return std::make_unique<MateWallpaper>();
    case Desktop::Kde:
        return std::make_unique<KdeWallpaper>();
    case Desktop::Xfce:
        return std::make_unique<XfceWallpaper>();
    case Desktop::Lxqt:
        return std::make_unique<LxqtWallpaper>(environment);
    case Desktop::Lxde:
        return std::make_unique<LxdeWallpaper>(environment);
    case Desktop::Sway:
        return std::make_unique<SwayWallpaper>(environment, detected.name);
    case Desktop::PlainX11:
        // The display name is handed over as local 8-bit bytes from the given environment; an
        // unset DISPLAY gives an empty array.
        return std::make_unique<X11RootWallpaper>(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
#endif
    default:
        break;
    }
    // The bitmap is still written; the user hears once where it is and what the desktop is.
    return std::make_unique<UnsupportedWallpaper>(detected.name);
}
