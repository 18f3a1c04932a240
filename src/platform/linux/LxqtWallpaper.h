#pragma once

#include "platform/linux/DesktopTools.h"
#include "platform/WallpaperSetter.h"

#include <QDBusConnection>
#include <QProcessEnvironment>

#include <optional>

// LXQt: its desktop (pcmanfm-qt --desktop) is handed the picture with `pcmanfm-qt --set-wallpaper`.
class LxqtWallpaper final : public WallpaperSetter {
public:
    explicit LxqtWallpaper(QProcessEnvironment environment, QDBusConnection bus = QDBusConnection::sessionBus(),
                           int timeoutMs = DesktopTools::defaultTimeoutMs);
    QString desktopName() const override;
    Result apply(const QString& bitmapPath) override;

private:
    QProcessEnvironment m_environment;
    QDBusConnection m_bus;
    int m_timeoutMs;
    std::optional<Result> m_givenUp; // pcmanfm-qt hung once: it is not started again this run
};
