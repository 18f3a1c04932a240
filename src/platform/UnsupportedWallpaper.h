#pragma once

#include "platform/WallpaperSetter.h"

// A session no class serves: the bitmap is still written; the user is told where, and what the desktop is.
class UnsupportedWallpaper final : public WallpaperSetter {
public:
    explicit UnsupportedWallpaper(QString session) : m_session(std::move(session)) {}
    QString desktopName() const override { return m_session; }
    Result apply(const QString& bitmapPath) override;

private:
    QString m_session;
};
