#pragma once

#include "platform/WallpaperSetter.h"

// Desktops that keep their wallpaper in GSettings (GNOME and its relatives, Cinnamon, MATE). The settings are
// written in process through GIO, on whatever backend the session uses (dconf on a real desktop).
class GSettingsWallpaper : public WallpaperSetter {
public:
    QString desktopName() const override { return m_desktop; }
    Result apply(const QString& bitmapPath) override;

protected:
    struct Keys {
        const char* schema;
        const char* picture;     // names the picture
        bool pictureIsUri;       // as an escaped file:// URI, else as a plain path
        const char* darkPicture; // the picture for the dark style, where the schema has it; may be null
    };
    GSettingsWallpaper(QString desktop, Keys keys) : m_desktop(std::move(desktop)), m_keys(keys) {}

private:
    QString m_desktop;
    Keys m_keys;
};
