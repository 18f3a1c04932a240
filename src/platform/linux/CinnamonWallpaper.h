/*
 * Sets the Cinnamon wallpaper through GSettings, under Cinnamon's own background schema and its
 * picture-uri key.
 */
#pragma once

#include "platform/linux/GSettingsWallpaper.h"

class CinnamonWallpaper final : public GSettingsWallpaper {
public:
    CinnamonWallpaper()
        : GSettingsWallpaper(QStringLiteral("Cinnamon"),
                             {"org.cinnamon.desktop.background", "picture-uri", true, nullptr})
    {
    }
};
