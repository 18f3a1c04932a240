#pragma once

#include "platform/WallpaperSetter.h"

// macOS: the workspace is given the picture for every screen.
class MacWallpaper final : public WallpaperSetter {
public:
    QString desktopName() const override;
    Result apply(const QString& bitmapPath) override;
};
