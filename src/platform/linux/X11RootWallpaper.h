#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>
#include <QMutex>
#include <QTimer>

class QScreen;

// Plain X sessions, where nothing draws over the root window: the picture goes into a pixmap that becomes the root
// window's background. The pixmap is made on a connection of our own that the server keeps after we leave, and
// announced the usual way (_XROOTPMAP_ID, ESETROOT_PMAP_ID), so compositors find it and the next setter, ours or
// another program's, frees it.
//
// The root window has no idea of monitors: when one is added, removed or given another resolution, the picture is
// painted again from the same bitmap for the new layout, unless another program has set the root since.
class X11RootWallpaper final : public WallpaperSetter {
public:
    // `display` as DISPLAY names it.
    explicit X11RootWallpaper(QByteArray display);
    QString desktopName() const override;
    // On the GUI thread, with its monitors of now.
    Result apply(const QString& bitmapPath) override;
    Result applyOn(const QString& bitmapPath, const ScreenLayout& screens) override;
    void applied() override;
    void followUp(const ScreenLayout& screens) override;

private:
    struct Painted {
        Result result;
        quint32 pixmap = 0;          // what the root shows now
        bool monitorsFromQt = false; // the layout came from Qt's screens, which say when it changes
    };
    Painted paint(const QString& bitmapPath, const ScreenLayout& screens) const;
    void followScreens();
    void followScreen(const QScreen* screen);

    QByteArray m_display;
    QMutex m_shownLock; // the shown bitmap and pixmap are set on the wallpaper's thread and read on the GUI's
    QString m_shownBitmap; // the bitmap the root shows, as we painted it; empty when it is not ours to repaint
    quint32 m_shownPixmap = 0;
    bool m_following = false;
    QTimer m_layoutSettled; // a monitor change comes as a burst of screen events: one repaint after the last
};
