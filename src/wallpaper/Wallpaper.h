#pragma once

#include <QSet>
#include <QString>

class Picture;
class WallpaperSetter;
struct Module1;

// Turns the current picture into the desktop wallpaper: "Tapestrel.bmp" is written, then the desktop is told.
// It also decides what the user hears of a failure; the window only shows it.
class Wallpaper {
public:
    struct Outcome {
        bool written = false; // "Tapestrel.bmp" now holds the picture
        bool told = false;    // the desktop was told and did not refuse
        QString message;      // to show the user now; empty when there is nothing new to say
    };

    Wallpaper(Module1& module, QString bitmapPath, WallpaperSetter& setter);

    // The Windows directory with one trailing separator, asked for once a run. Systems without one report the
    // folder the bitmap is written to (the user's own data folder, since the Windows directory is not writable).
    QString WindowsDir();
    const QString& bitmapPath() const { return m_bitmapPath; }

    // The scheduler's way: each step runs even when the one before failed, so the desktop is told (and shows the
    // bitmap already there) even if writing failed. A failure is reported once while it lasts, not at every change.
    Outcome change(const Picture& picture);
    // "Set Wall Paper": stops at the first failure, and reports every failure.
    Outcome set(const Picture& picture);

private:
    Outcome run(const Picture& picture, bool tellAfterFailedWrite, bool repeatFailures);

    Module1& m_module;
    QString m_bitmapPath;
    WallpaperSetter& m_setter;
    bool m_unservedReported = false; // a desktop that cannot be served this run was reported
    QSet<QString> m_reported;        // failures reported by change() since the last success
};
