#pragma once

#include "platform/WallpaperSetter.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>

// A desktop that takes its time: every apply waits until the test lets it go. It only stands in for a slow
// desktop; the bitmap written before it is real.
struct HeldDesktop final : WallpaperSetter {
    QSemaphore entered;  // one for every apply that has begun
    QSemaphore release;  // one for every apply the test lets finish
    QSemaphore returned; // one for every apply that has finished
    std::atomic<int> applies = 0;
    std::atomic<int> followUps = 0;
    std::atomic<bool> onGuiThread = false;
    QString desktopName() const override { return QStringLiteral("a slow test desktop"); }
    Result apply(const QString&) override
    {
        onGuiThread = onGuiThread || QThread::currentThread() == QCoreApplication::instance()->thread();
        ++applies;
        entered.release();
        release.acquire();
        returned.release();
        return {};
    }
    void followUp(const ScreenLayout&) override { ++followUps; }
    // The desktop asks for a follow-up, as one does after the monitors changed.
    void askForFollowUp() { requestFollowUp(); }
};
