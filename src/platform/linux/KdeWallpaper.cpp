#include "platform/linux/KdeWallpaper.h"

#include "platform/linux/BusFailure.h"
#include "platform/linux/DesktopTools.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("KdeWallpaper", text);
}

// A JavaScript string literal holding `text`: only printable ASCII stays as it is, so no quote, backslash,
// line break or non-ASCII character in a file name can end the string or change the script.
QString javaScriptString(const QString& text)
{
    QString literal = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\' || c == u'\'') {
            literal += u'\\';
            literal += c;
        } else if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        } else {
            literal += c;
        }
    }
    return literal + u'"';
}

// The script that shows the picture at `imageUrl` on every desktop and prints how many it changed.
QString script(const QString& imageUrl)
{
    // FillMode 2 fills the screen and crops what does not fit, keeping the picture's proportions.
    return QStringLiteral("var all = desktops();\n"
                          "for (var i = 0; i < all.length; i++) {\n"
                          "    var d = all[i];\n"
                          "    d.wallpaperPlugin = 'org.kde.image';\n"
                          "    d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];\n"
                          "    d.writeConfig('Image', %1);\n"
                          "    d.writeConfig('FillMode', 2);\n"
                          "}\n"
                          "print(all.length);\n")
        .arg(javaScriptString(imageUrl));
}

const BusFailure::Peer plasma{QStringLiteral("KDE Plasma"), tr("KDE Plasma's desktop shell"),
                              tr("KDE Plasma's desktop shell (plasmashell) is not running.")};

} // namespace

KdeWallpaper::KdeWallpaper(QDBusConnection bus, int timeoutMs) : m_bus(std::move(bus)), m_timeoutMs(timeoutMs) {}

QString KdeWallpaper::desktopName() const
{
    return QStringLiteral("KDE Plasma");
}

WallpaperSetter::Result KdeWallpaper::apply(const QString& bitmapPath)
{
    if (!QFileInfo::exists(bitmapPath))
        return Result{false, DesktopTools::missingBitmap(bitmapPath), false};
    if (m_givenUp)
        return *m_givenUp;
    if (!m_bus.isConnected())
        return BusFailure::noBus(plasma, bitmapPath);

    // Plasma does not reload a picture whose name it already shows.
    FreshName fresh(bitmapPath);
    const QString& shown = fresh.path();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script(QUrl::fromLocalFile(shown).toString(QUrl::FullyEncoded));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);

    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        // Unless the shell was not there at all, some desktops may have taken the new name before the script or
        // the call failed: keep both files, so none of them loses its picture.
        if (error.type() != QDBusError::ServiceUnknown)
            fresh.partlyHandedOver();
        return BusFailure::failed(plasma, error, bitmapPath, m_timeoutMs, m_givenUp);
    }
    const QString changed = reply.arguments().value(0).toString().trimmed();
    if (changed.isEmpty() || changed == u'0')
        return Result{false,
                      tr("KDE Plasma has no desktop to show the wallpaper on yet.") + u' ' +
                          DesktopTools::keptWallpaper(bitmapPath),
                      false};
    fresh.handedOver();
    return {};
}
