#include "platform/MoreDesktopSetters.h"
#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"

#include <QtGlobal>

#if defined(Q_OS_MACOS)
#include "platform/macos/MacWallpaper.h"
#elif !defined(Q_OS_WIN)
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/LxdeWallpaper.h"
#include "platform/linux/LxqtWallpaper.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/XfceWallpaper.h"
#endif

std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment)
{
    QString session = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP"));
    if (session.isEmpty())
        session = environment.value(QStringLiteral("DESKTOP_SESSION"));
    if (session.isEmpty())
        session = QStringLiteral("an unknown desktop");
    return std::make_unique<UnsupportedWallpaper>(session);
}

std::unique_ptr<WallpaperSetter> makeMoreDesktopSetter(const QString& desktopToken,
                                                       const QProcessEnvironment& environment)
{
    const QString token = desktopToken.toLower();
#if defined(Q_OS_MACOS)
    Q_UNUSED(environment)
    if (token == u"macos")
        return std::make_unique<MacWallpaper>();
#elif !defined(Q_OS_WIN)
    if (token == u"kde")
        return std::make_unique<KdeWallpaper>();
    if (token == u"xfce")
        return std::make_unique<XfceWallpaper>();
    if (token == u"lxqt")
        return std::make_unique<LxqtWallpaper>(environment);
    if (token == u"lxde")
        return std::make_unique<LxdeWallpaper>(environment);
    if (token == u"sway" || token == u"river" || token == u"labwc" || token == u"wayfire" || token == u"wlroots")
        return std::make_unique<SwayWallpaper>(environment, desktopToken);
#else
    Q_UNUSED(environment)
#endif
    return nullptr;
}
