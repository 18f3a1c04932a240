#pragma once

#include "platform/linux/GSettingsWallpaper.h"

// GNOME, and the desktops built on its settings: Unity, Budgie, Pantheon.
class GnomeWallpaper final : public GSettingsWallpaper {
public:
    explicit GnomeWallpaper(QString desktop = QStringLiteral("GNOME"))
        : GSettingsWallpaper(std::move(desktop),
                             {"org.gnome.desktop.background", "picture-uri", true, "picture-uri-dark"})
    {
    }
};
