#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// Tells the desktop to show a bitmap file as the wallpaper. One class per desktop; the factory picks one.
class WallpaperSetter {
public:
    struct Result {
        bool ok = true;
        QString message;        // for the user, when !ok: what failed and what was kept
        bool onceARun = false;  // the desktop cannot be served this run (no service, no tool): say so only once
    };

    virtual ~WallpaperSetter() = default;
    // How the desktop is named in messages ("GNOME", "plain X11", ...).
    virtual QString desktopName() const = 0;
    virtual Result apply(const QString& bitmapPath) = 0;

protected:
    // Desktops that cache the picture by its file name never show a file rewritten under the same name. This
    // gives them the same bitmap under one of two names beside it, the other one each time, and returns it.
    static QString freshName(const QString& bitmapPath);
};

// The setter for the session described by `environment` (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, WAYLAND_DISPLAY,
// DISPLAY, ...).
std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment);
