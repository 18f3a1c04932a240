#pragma once

#include "platform/linux/GSettingsWallpaper.h"

// MATE names its picture by a plain path, not a URI.
class MateWallpaper final : public GSettingsWallpaper {
public:
    MateWallpaper()
        : GSettingsWallpaper(QStringLiteral("MATE"), {"org.mate.background", "picture-filename", false, nullptr})
    {
    }
};
