#pragma once

#include <QString>

class Picture;
class WallpaperSetter;
struct Module1;

// Turns the current picture into the desktop wallpaper: "Tapestrel.bmp", then the desktop is told.
class Wallpaper {
public:
    struct Outcome {
        bool written = false; // "Tapestrel.bmp" now holds the picture
        bool applied = false; // the desktop was told and did not refuse
        QString message;      // for the user, when something failed
    };

    Wallpaper(Module1& module, QString bitmapPath, WallpaperSetter& setter);

    // The Windows directory with a trailing separator, asked for once a run.
    QString WindowsDir();
    const QString& bitmapPath() const { return m_bitmapPath; }

    // Writes the bitmap; when `applyEvenIfWriteFails`, the desktop is told even if writing failed (it then shows
    // the bitmap already there), else it is told only after a good write.
    Outcome apply(const Picture& picture, bool applyEvenIfWriteFails);

private:
    Module1& m_module;
    QString m_bitmapPath;
    WallpaperSetter& m_setter;
};
