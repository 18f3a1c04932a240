#pragma once

#include "platform/linux/DesktopTools.h"
#include "platform/WallpaperSetter.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <optional>

// XFCE: the desktop's settings daemon (xfconfd) is told the picture for every monitor and workspace it knows;
// xfdesktop follows those settings.
class XfceWallpaper final : public WallpaperSetter {
public:
    explicit XfceWallpaper(QDBusConnection bus = QDBusConnection::sessionBus(),
                           int timeoutMs = DesktopTools::defaultTimeoutMs);
    QString desktopName() const override;
    // On the GUI thread, with its monitors of now.
    Result apply(const QString& bitmapPath) override;
    Result applyOn(const QString& bitmapPath, const ScreenLayout& screens) override;

private:
    Result failed(const QString& bitmapPath, const QDBusMessage& reply);

    QDBusConnection m_bus;
    int m_timeoutMs;
    std::optional<Result> m_givenUp; // xfconfd hung once: it is not asked again this run
};
