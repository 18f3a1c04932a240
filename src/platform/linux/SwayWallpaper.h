#pragma once

#include "platform/linux/DesktopTools.h"
#include "platform/WallpaperSetter.h"

#include <QProcessEnvironment>
#include <QTimer>

#include <atomic>
#include <optional>

// sway and other wlroots compositors: a background client (swaybg) draws the picture. Each change starts a new
// swaybg and, once it has had time to draw, ends every other swaybg on the same display: the one Tapestrel started
// before, one left by an earlier run, and the compositor's own, which on sway 1.7 would stay drawn on top of
// ours. The last one keeps running when Tapestrel quits, since it is the wallpaper; it ends with the session.
// Without swaybg, sway is asked to change its own background with swaymsg.
class SwayWallpaper final : public WallpaperSetter {
public:
    explicit SwayWallpaper(QProcessEnvironment environment, QString compositor = QStringLiteral("sway"),
                           int timeoutMs = DesktopTools::defaultTimeoutMs);
    ~SwayWallpaper() override;
    QString desktopName() const override;
    // On the GUI thread: the new swaybg's settling starts at once.
    Result apply(const QString& bitmapPath) override;
    Result applyOn(const QString& bitmapPath, const ScreenLayout& screens) override;
    void applied() override;
    void followUp(const ScreenLayout& screens) override;

private:
    Result startBackgroundClient(const QString& program, const QString& picture, const QString& kept);
    Result askSway(const QString& program, const QString& picture, const QString& kept);
    void endOtherBackgroundClients();

    QProcessEnvironment m_environment;
    QString m_compositor;
    int m_timeoutMs;
    qint64 m_currentPid = 0;         // the swaybg Tapestrel started last,
    quint64 m_currentStarted = 0;    // and when, which tells a reused process id apart
    bool m_clientsProven = false;    // a swaybg of ours stayed up once: the compositor takes them
    QTimer m_settle;                 // gives the new swaybg time to draw before the others go (GUI thread)
    std::atomic<bool> m_started = false;  // applyOn() started a swaybg whose settling applied() starts
    std::atomic<bool> m_othersUp = false; // a swaybg was started and the older ones have not been ended yet
    std::optional<Result> m_givenUp; // swaymsg hung once: it is not started again this run
};
