#pragma once

#include "platform/linux/DesktopTools.h"
#include "platform/WallpaperSetter.h"

#include <QDBusConnection>

#include <optional>

// KDE Plasma 5 and 6: a script run by the shell (plasmashell) over D-Bus points every desktop at the picture.
class KdeWallpaper final : public WallpaperSetter {
public:
    explicit KdeWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                          int timeoutMs = DesktopTools::defaultTimeoutMs);
    QString desktopName() const override;
    Result apply(const QString& bitmapPath) override;

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    std::optional<Result> m_givenUp; // the shell hung once: it is not asked again this run
};
