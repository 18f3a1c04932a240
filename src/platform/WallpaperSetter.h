#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <memory>

// Tells the desktop to show a bitmap file as the wallpaper. One class per desktop; the factory picks one.
class WallpaperSetter {
public:
    struct Result {
        bool ok = true;
        QString message;       // for the user, when !ok: what failed and what was kept
        bool onceARun = false; // the desktop cannot be served this run (no service, no tool): say so only once
    };

    virtual ~WallpaperSetter() = default;
    // How the desktop is named in messages ("GNOME", "plain X11", ...).
    virtual QString desktopName() const = 0;
    virtual Result apply(const QString& bitmapPath) = 0;

protected:
    // Desktops that cache the picture by its file name never show a file rewritten under the same name, and some
    // ignore a setting set to the value it already has. This hands them the bitmap under one of two names beside
    // it ("Tapestrel-a.bmp", "Tapestrel-b.bmp"), never the one they hold now.
    //
    //     FreshName fresh(bitmapPath);
    //     if (tellTheDesktop(fresh.path())) fresh.handedOver();
    //
    // The name the desktop holds is removed only once it has taken the new one; if it refused, the new name goes
    // again, so the picture it shows never loses its file.
    class FreshName {
    public:
        explicit FreshName(const QString& bitmapPath);
        ~FreshName();
        FreshName(const FreshName&) = delete;
        FreshName& operator=(const FreshName&) = delete;

        // The name to hand over; the bitmap's own path when no second name could be made (a full disk).
        const QString& path() const { return m_path; }
        // The desktop took path(): the name it held before is no longer needed.
        void handedOver();
        // The desktop took path() in some places and kept the name it held in others: both stay.
        void partlyHandedOver() { m_handedOver = true; }

    private:
        QString m_path;
        QString m_previous; // the name the desktop held, empty when none
        bool m_made = false;
        bool m_handedOver = false;
    };
};

// The setter for the session described by `environment` (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, WAYLAND_DISPLAY,
// DISPLAY, ...).
std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment);
