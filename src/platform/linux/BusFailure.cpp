/*
 * Turns a failed session-bus call into the user's message, naming the peer and adding what was
 * kept of the wallpaper. Every result is not ok and flagged once a run; timeouts also store their
 * result in `givenUp`, so the caller can answer with it later without calling again.
 */
#include "platform/linux/BusFailure.h"

#include "platform/linux/DesktopTools.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("BusFailure", text); }

} // namespace

namespace BusFailure {

WallpaperSetter::Result noBus(const Peer& peer, const QString& bitmapPath)
{
    return {false,
            tr("Tapestrel cannot reach %1: there is no D-Bus session bus.").arg(peer.desktop) + u' ' +
                DesktopTools::keptWallpaper(bitmapPath),
            true};
}

WallpaperSetter::Result failed(const Peer& peer, const QDBusError& error, const QString& bitmapPath, int timeoutMs,
                               std::optional<WallpaperSetter::Result>& givenUp)
{
    const QString kept = DesktopTools::keptWallpaper(bitmapPath);
    switch (error.type()) {
    // A bus that went away reads as no bus at all.
    case QDBusError::Disconnected:
        return noBus(peer, bitmapPath);
    case QDBusError::ServiceUnknown:
        return {false, peer.missing + u' ' + kept, true};
    // The three ways a call runs out of time are treated alike: the stored copy is what later
    // calls get.
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        givenUp = WallpaperSetter::Result{
            false,
            tr("%1 did not answer within %2; Tapestrel will not ask it again during this run.")
                    .arg(peer.service, DesktopTools::seconds(timeoutMs)) +
                u' ' + kept,
            true};
        return *givenUp;
    default:
        // A locked setting, a kiosk policy, a script error: it would refuse every change alike.
        return {false,
                tr("%1 refused to change the wallpaper: %2")
                        .arg(peer.desktop, DesktopTools::sentence(error.message().section(u'\n', 0, 0))) +
                    u' ' + kept,
                true};
    }
}

} // namespace BusFailure
