#pragma once

#include "platform/WallpaperSetter.h"

// Windows: the system is told the bitmap's path; it reads the file again on every call, so one name serves.
class WindowsWallpaper final : public WallpaperSetter {
public:
    QString desktopName() const override { return QStringLiteral("Windows"); }
    Result apply(const QString& bitmapPath) override;
};
