/*
 * Picks the wallpaper setter for the desktop that detectDesktop finds in the given environment,
 * and passes each setter only what it needs from that detection. Any desktop without a case here
 * falls to UnsupportedWallpaper.
 */
#include "platform/DesktopDetection.h"
#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"
#include "platform/linux/CinnamonWallpaper.h"
#include "platform/linux/GnomeWallpaper.h"
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/LxdeWallpaper.h"
#include "platform/linux/LxqtWallpaper.h"
#include "platform/linux/MateWallpaper.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/XfceWallpaper.h"

std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment)
{
    const DetectedDesktop detected = detectDesktop(environment);
    switch (detected.desktop) {
    // These four desktops share GnomeWallpaper, which gets the detected name to tell them apart.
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
        // The detected name becomes the setter's compositor, so other wlroots compositors keep
        // their own name rather than the default "sway".
        return std::make_unique<SwayWallpaper>(environment, detected.name);
    case Desktop::PlainX11:
        // An unset DISPLAY gives an empty name, which X11RootWallpaper takes as the default
        // display when it connects.
        return std::make_unique<X11RootWallpaper>(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit());
    default:
        // The bitmap is still written; the user hears once where it is and what the desktop is.
        return std::make_unique<UnsupportedWallpaper>(detected.name);
    }
}
