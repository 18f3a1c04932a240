#pragma once

#include "platform/WallpaperSetter.h"

#include <QByteArray>

// Plain X sessions, where nothing draws over the root window: the picture goes into a pixmap that becomes the root
// window's background. The pixmap is made on a connection of our own that the server keeps after we leave, and
// announced the usual way (_XROOTPMAP_ID, ESETROOT_PMAP_ID), so compositors find it and the next setter, ours or
// another program's, frees it.
class X11RootWallpaper final : public WallpaperSetter {
public:
    // `display` as DISPLAY names it.
    explicit X11RootWallpaper(QByteArray display) : m_display(std::move(display)) {}
    QString desktopName() const override;
    Result apply(const QString& bitmapPath) override;

private:
    QByteArray m_display;
};
