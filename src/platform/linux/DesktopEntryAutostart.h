#pragma once

#include "platform/posix/AutostartFile.h"

// Linux: an XDG autostart entry, "tapestrel.desktop" in $XDG_CONFIG_HOME/autostart, which the desktops that follow
// the XDG autostart folder (GNOME, KDE Plasma, XFCE, LXQt, Cinnamon, MATE, ...) start when the user logs in.
class DesktopEntryAutostart final : public AutostartFile {
public:
    explicit DesktopEntryAutostart(const QString& autostartFolder);
    // $XDG_CONFIG_HOME/autostart, ~/.config/autostart without it.
    static QString userFolder();

protected:
    QByteArray entryFor(const QString& programPath) const override;
    Reading read(const QByteArray& entry) const override;
};
