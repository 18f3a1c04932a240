/*
 * Works out which desktop a session runs, and the name messages give it, from the host system and
 * the session's environment variables. Windows and macOS are decided by the host alone. On Linux
 * the names in XDG_CURRENT_DESKTOP are tried first, then DESKTOP_SESSION. After that, an X session
 * that is not Wayland counts as plain X11. What is left is Unknown, named by whatever the session
 * calls itself, or by a general phrase. desktopNamed matches lower-case prefixes in a fixed table,
 * and desktopOfSession normalises a session name before handing it over.
 */
#include "platform/DesktopDetection.h"

#include <QStringList>

#include <array>

namespace {

// One row of the prefix table. Rows are tried in order and the first prefix that matches wins, so
// "x-cinnamon" needs a row of its own: the "cinnamon" prefix cannot match the start of
// "X-Cinnamon".
struct KnownName {
    QLatin1StringView prefix;
    Desktop desktop;
};

// Lower-case beginnings of the names desktops give themselves ("GNOME-Flashback", "X-Cinnamon", "xfce4",
// "plasmawayland", "cinnamon2d", ...).
constexpr std::array knownNames{
    KnownName{QLatin1StringView("gnome"), Desktop::Gnome},
    KnownName{QLatin1StringView("unity"), Desktop::Unity},
    KnownName{QLatin1StringView("budgie"), Desktop::Budgie},
    KnownName{QLatin1StringView("pantheon"), Desktop::Pantheon},
    KnownName{QLatin1StringView("x-cinnamon"), Desktop::Cinnamon},
    KnownName{QLatin1StringView("cinnamon"), Desktop::Cinnamon},
    KnownName{QLatin1StringView("mate"), Desktop::Mate},
    KnownName{QLatin1StringView("kde"), Desktop::Kde},
    KnownName{QLatin1StringView("plasma"), Desktop::Kde},
    KnownName{QLatin1StringView("xfce"), Desktop::Xfce},
    KnownName{QLatin1StringView("lxqt"), Desktop::Lxqt},
    KnownName{QLatin1StringView("lxde"), Desktop::Lxde},
    KnownName{QLatin1StringView("sway"), Desktop::Sway},
    // Other wlroots compositors draw no wallpaper of their own either; swaybg serves them as it serves sway.
    KnownName{QLatin1StringView("river"), Desktop::Sway},
    KnownName{QLatin1StringView("labwc"), Desktop::Sway},
    KnownName{QLatin1StringView("wayfire"), Desktop::Sway},
    KnownName{QLatin1StringView("wlroots"), Desktop::Sway},
};

Desktop desktopNamed(const QString& name)
{
    // " KDE " becomes "kde", which matches the Kde row; "plasmawayland" matches "plasma". An empty
    // or all-space name is Unknown.
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty())
        return Desktop::Unknown;
    for (const KnownName& known : knownNames) {
        if (lower.startsWith(known.prefix))
            return known.desktop;
    }
    return Desktop::Unknown;
}

Desktop desktopOfSession(QString session)
{
    // Some display managers give the session file's path rather than its name.
    session = session.section(u'/', -1).toLower();
    if (session.endsWith(QLatin1StringView(".desktop")))
        session.chop(8);
    // Ubuntu's and Pop!_OS's own sessions are GNOME under another name.
    if (session.startsWith(QLatin1StringView("ubuntu")) || session == QLatin1StringView("pop"))
        return Desktop::Gnome;
    return desktopNamed(session);
}

} // namespace

DetectedDesktop detectDesktop(const QProcessEnvironment& environment, HostSystem host)
{
    // On Windows and macOS the environment is never read.
    if (host == HostSystem::Windows)
        return {Desktop::Windows, desktopName(Desktop::Windows)};
    if (host == HostSystem::MacOS)
        return {Desktop::MacOS, desktopName(Desktop::MacOS)};

    const QString current = environment.value(QStringLiteral("XDG_CURRENT_DESKTOP")).trimmed();
    // Each name is tried in turn: "ubuntu:GNOME" fails on "ubuntu" and then gives Gnome. The Sway
    // family keeps the session's own name, so "river" reports as "river" rather than "sway".
    for (const QString& name : current.split(u':', Qt::SkipEmptyParts)) {
        if (const Desktop desktop = desktopNamed(name); desktop != Desktop::Unknown)
            return {desktop, desktop == Desktop::Sway ? name.trimmed() : desktopName(desktop)};
    }
    const QString session = environment.value(QStringLiteral("DESKTOP_SESSION")).trimmed();
    // An empty DESKTOP_SESSION reaches desktopNamed as an empty string and gives Unknown.
    if (const Desktop desktop = desktopOfSession(session); desktop != Desktop::Unknown)
        return {desktop, desktopName(desktop)};

    // Under Wayland the X root window (of Xwayland) is never on screen, so only a plain X session gets it.
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty() ||
                         environment.value(QStringLiteral("XDG_SESSION_TYPE"))
                                 .compare(QLatin1StringView("wayland"), Qt::CaseInsensitive) == 0;
    // An X session with no recognised desktop, such as one running only a window manager, lands
    // here, because DISPLAY is set and no Wayland variable is.
    if (!wayland && !environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return {Desktop::PlainX11, desktopName(Desktop::PlainX11)};

    // The Unknown name prefers the raw XDG_CURRENT_DESKTOP value, colons and all, then the session
    // name, and only then a general phrase chosen by whether the session is Wayland.
    QString name = !current.isEmpty() ? current : session;
    if (name.isEmpty())
        name = wayland ? QStringLiteral("an unknown Wayland desktop") : QStringLiteral("no graphical desktop");
    return {Desktop::Unknown, name};
}

QString desktopName(Desktop desktop)
{
    switch (desktop) {
    case Desktop::Unknown:
        return QStringLiteral("an unknown desktop");
    case Desktop::PlainX11:
        return QStringLiteral("plain X11");
    case Desktop::Gnome:
        return QStringLiteral("GNOME");
    case Desktop::Unity:
        return QStringLiteral("Unity");
    case Desktop::Budgie:
        return QStringLiteral("Budgie");
    case Desktop::Pantheon:
        return QStringLiteral("Pantheon");
    case Desktop::Cinnamon:
        return QStringLiteral("Cinnamon");
    case Desktop::Mate:
        return QStringLiteral("MATE");
    case Desktop::Kde:
        return QStringLiteral("KDE Plasma");
    case Desktop::Xfce:
        return QStringLiteral("XFCE");
    case Desktop::Lxqt:
        return QStringLiteral("LXQt");
    case Desktop::Lxde:
        return QStringLiteral("LXDE");
    case Desktop::Sway:
        return QStringLiteral("sway");
    case Desktop::MacOS:
        return QStringLiteral("macOS");
    case Desktop::Windows:
        return QStringLiteral("Windows");
    }
    // Reached only by a value outside the enumerators listed above, which gets an empty name.
    return {};
}
