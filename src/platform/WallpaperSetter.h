#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// Tells the desktop to show a bitmap file as the wallpaper. One class per desktop; the factory picks one.
class WallpaperSetter {
public:
    struct Result {
        bool ok = true;
        QString message; // for the user, when !ok: what failed and what was kept
    };

    virtual ~WallpaperSetter() = default;
    // How the desktop is named in messages ("GNOME", "plain X11", ...).
    virtual QString desktopName() const = 0;
    virtual Result apply(const QString& bitmapPath) = 0;
};

// The setter for the session described by `environment` (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, WAYLAND_DISPLAY,
// DISPLAY, ...).
std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment);
