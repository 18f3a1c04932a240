#pragma once

#include <QProcessEnvironment>
#include <QString>

// The desktops Tapestrel tells apart; each known one has, or will have, its own wallpaper setter.
enum class Desktop {
    Unknown,  // no class serves it: an unrecognised Wayland desktop, or no graphical session at all
    PlainX11, // an X session whose desktop draws nothing over the root window (i3, openbox, ...)
    Gnome,
    Unity,
    Budgie,
    Pantheon,
    Cinnamon,
    Mate,
    Kde,
    Xfce,
    Lxqt,
    Lxde,
    Sway,
    MacOS,
    Windows,
};

enum class HostSystem { Linux, MacOS, Windows };

constexpr HostSystem currentHostSystem()
{
#if defined(Q_OS_WIN)
    return HostSystem::Windows;
#elif defined(Q_OS_MACOS)
    return HostSystem::MacOS;
#else
    return HostSystem::Linux;
#endif
}

struct DetectedDesktop {
    Desktop desktop = Desktop::Unknown;
    QString name; // how messages name it: the desktop's own name, or what the session calls itself
};

// Which desktop the session described by `environment` runs: XDG_CURRENT_DESKTOP (each ':'-separated name in turn,
// any case), then DESKTOP_SESSION, then whether it is a Wayland or an X session.
DetectedDesktop detectDesktop(const QProcessEnvironment& environment, HostSystem host = currentHostSystem());

// The desktop's name as messages give it ("GNOME", "plain X11", ...).
QString desktopName(Desktop desktop);
