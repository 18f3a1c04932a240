#include "platform/linux/XfceWallpaper.h"

#include "platform/linux/BusFailure.h"
#include "platform/linux/DesktopTools.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>

namespace {

const QString channel = QStringLiteral("xfce4-desktop");
constexpr int zoomed = 5; // xfdesktop's image-style that fills the monitor, keeping the picture's proportions

QString tr(const char* text)
{
    return QCoreApplication::translate("XfceWallpaper", text);
}

const BusFailure::Peer xfconf{QStringLiteral("XFCE"), tr("XFCE's settings service (xfconfd)"),
                              tr("XFCE's settings service (xfconfd) is not available.")};

QDBusMessage xfconfCall(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                       QStringLiteral("org.xfce.Xfconf"), method);
    call.setArguments(arguments);
    return call;
}

// The picture property of workspace 0 of every monitor, for a desktop that has never had a wallpaper set.
QStringList firstPictureProperties(const ScreenLayout& screens)
{
    QStringList properties;
    for (qsizetype i = 0; i < screens.names.size(); ++i) {
        // xfdesktop names monitors after their output; without a name, by number as older versions did.
        const QString monitor = screens.names[i].isEmpty() ? QString::number(i) : screens.names[i];
        properties << QStringLiteral("/backdrop/screen0/monitor%1/workspace0/last-image").arg(monitor);
    }
    if (properties.isEmpty())
        properties << QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image");
    return properties;
}

} // namespace

XfceWallpaper::XfceWallpaper(QDBusConnection bus, int timeoutMs) : m_bus(std::move(bus)), m_timeoutMs(timeoutMs) {}

QString XfceWallpaper::desktopName() const
{
    return QStringLiteral("XFCE");
}

WallpaperSetter::Result XfceWallpaper::apply(const QString& bitmapPath)
{
    return applyOn(bitmapPath, ScreenLayout::current());
}

WallpaperSetter::Result XfceWallpaper::applyOn(const QString& bitmapPath, const ScreenLayout& screens)
{
    if (!QFileInfo::exists(bitmapPath))
        return Result{false, DesktopTools::missingBitmap(bitmapPath), false};
    if (m_givenUp)
        return *m_givenUp;
    if (!m_bus.isConnected())
        return failed(bitmapPath, QDBusMessage::createError(QDBusError::Disconnected, {}));

    const QDBusMessage listed =
        m_bus.call(xfconfCall(QStringLiteral("GetAllProperties"), {channel, QStringLiteral("/backdrop")}), QDBus::Block,
                   m_timeoutMs);
    QVariantMap backdrop;
    if (listed.type() == QDBusMessage::ReplyMessage)
        backdrop = qdbus_cast<QVariantMap>(listed.arguments().value(0));
    else if (listed.errorName() != QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound"))
        return failed(bitmapPath, listed);

    QStringList pictures;
    for (auto it = backdrop.cbegin(); it != backdrop.cend(); ++it) {
        if (it.key().endsWith(QStringLiteral("/last-image")))
            pictures << it.key();
    }
    if (pictures.isEmpty())
        pictures = firstPictureProperties(screens);

    // xfdesktop does not reload a picture whose name it already shows.
    FreshName fresh(bitmapPath);
    const QString& shown = fresh.path();
    bool anySet = false;
    for (const QString& picture : std::as_const(pictures)) {
        const QDBusMessage set = m_bus.call(
            xfconfCall(QStringLiteral("SetProperty"), {channel, picture, QVariant::fromValue(QDBusVariant(shown))}),
            QDBus::Block, m_timeoutMs);
        if (set.type() != QDBusMessage::ReplyMessage) {
            // Monitors set before the failure show the new name, the others still the old one: keep both files.
            if (anySet)
                fresh.partlyHandedOver();
            return failed(bitmapPath, set);
        }
        anySet = true;
        // A workspace with no style, or the style "None", would keep showing only its colour.
        const QString style = picture.chopped(int(qstrlen("last-image"))) + QStringLiteral("image-style");
        if (backdrop.value(style, 0).toInt() == 0) {
            const QDBusMessage styled = m_bus.call(
                xfconfCall(QStringLiteral("SetProperty"), {channel, style, QVariant::fromValue(QDBusVariant(zoomed))}),
                QDBus::Block, m_timeoutMs);
            if (styled.type() != QDBusMessage::ReplyMessage)
                return failed(bitmapPath, styled);
        }
    }
    fresh.handedOver();
    return {};
}

WallpaperSetter::Result XfceWallpaper::failed(const QString& bitmapPath, const QDBusMessage& reply)
{
    return BusFailure::failed(xfconf, QDBusError(reply), bitmapPath, m_timeoutMs, m_givenUp);
}
