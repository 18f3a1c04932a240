#pragma once

#include "platform/WallpaperSetter.h"

#include <QDBusError>
#include <QString>

#include <optional>

// What the user hears when a desktop reached over the session bus did not take the wallpaper: the same words for
// every such desktop, naming it.
namespace BusFailure {

struct Peer {
    QString desktop; // as the desktop is named: "KDE Plasma"
    QString service; // the program on the bus that answers for it: "KDE Plasma's desktop shell"
    QString missing; // what is said when that program is not on the bus
};

// There is no session bus at all.
WallpaperSetter::Result noBus(const Peer& peer, const QString& bitmapPath);

// The call failed with `error`. A peer that did not answer in time is not asked again this run: `givenUp` keeps
// the result to give from then on.
WallpaperSetter::Result failed(const Peer& peer, const QDBusError& error, const QString& bitmapPath, int timeoutMs,
                               std::optional<WallpaperSetter::Result>& givenUp);

} // namespace BusFailure
