#pragma once

#include "platform/linux/DesktopTools.h"
#include "platform/WallpaperSetter.h"

#include <QProcessEnvironment>

#include <optional>

// LXDE: its desktop (pcmanfm --desktop) is handed the picture with `pcmanfm --set-wallpaper`.
class LxdeWallpaper final : public WallpaperSetter {
public:
    explicit LxdeWallpaper(QProcessEnvironment environment, int timeoutMs = DesktopTools::defaultTimeoutMs);
    QString desktopName() const override;
    Result apply(const QString& bitmapPath) override;

private:
    QProcessEnvironment m_environment;
    int m_timeoutMs;
    std::optional<Result> m_givenUp; // pcmanfm hung once: it is not started again this run
};
