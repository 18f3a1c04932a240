/*
 * Checks that detectDesktop turns the session's environment variables and the host system into a
 * Desktop value and a display name. On Linux it also checks that makeWallpaperSetter builds the
 * matching setter class from the same environment. Each data row fills a QProcessEnvironment with
 * only the variables it gives a non-empty value, so an empty cell means the variable is absent.
 * The setter's concrete class is recovered by dynamic_cast in classOf and compared as a string. A
 * second test checks how the setter refuses on a Wayland desktop that no class serves.
 */
#include "platform/DesktopDetection.h"
#include "platform/linux/CinnamonWallpaper.h"
#include "platform/linux/GnomeWallpaper.h"
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/LxdeWallpaper.h"
#include "platform/linux/LxqtWallpaper.h"
#include "platform/linux/MateWallpaper.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/X11RootWallpaper.h"
#include "platform/linux/XfceWallpaper.h"
#include "platform/UnsupportedWallpaper.h"
#include "platform/WallpaperSetter.h"

#include <QTest>

// These declarations let Desktop and HostSystem serve as QTest data columns and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Desktop)
Q_DECLARE_METATYPE(HostSystem)

namespace {

// Tries each known setter class in turn and names the first that dynamic_cast accepts. If one
// listed class derived from another, the derived one would have to come first to be named. A null
// pointer or an unlisted class falls through every cast and yields "another class".
QString classOf(const WallpaperSetter* setter)
{
    if (dynamic_cast<const GnomeWallpaper*>(setter))
        return QStringLiteral("GnomeWallpaper");
    if (dynamic_cast<const CinnamonWallpaper*>(setter))
        return QStringLiteral("CinnamonWallpaper");
    if (dynamic_cast<const MateWallpaper*>(setter))
        return QStringLiteral("MateWallpaper");
    if (dynamic_cast<const X11RootWallpaper*>(setter))
        return QStringLiteral("X11RootWallpaper");
    if (dynamic_cast<const KdeWallpaper*>(setter))
        return QStringLiteral("KdeWallpaper");
    if (dynamic_cast<const XfceWallpaper*>(setter))
        return QStringLiteral("XfceWallpaper");
    if (dynamic_cast<const LxqtWallpaper*>(setter))
        return QStringLiteral("LxqtWallpaper");
    if (dynamic_cast<const LxdeWallpaper*>(setter))
        return QStringLiteral("LxdeWallpaper");
    if (dynamic_cast<const SwayWallpaper*>(setter))
        return QStringLiteral("SwayWallpaper");
    if (dynamic_cast<const UnsupportedWallpaper*>(setter))
        return QStringLiteral("UnsupportedWallpaper");
    return QStringLiteral("another class");
}

} // namespace

class TestDesktopDetection : public QObject {
    Q_OBJECT
private slots:
    void sessionPicksTheDesktopAndItsSetter_data();
    void sessionPicksTheDesktopAndItsSetter();
    void sessionNoClassServesSaysWhereTheBitmapIsAndWhatTheDesktopIs();
};

void TestDesktopDetection::sessionPicksTheDesktopAndItsSetter_data()
{
    QTest::addColumn<QString>("currentDesktop"); // XDG_CURRENT_DESKTOP
    QTest::addColumn<QString>("desktopSession"); // DESKTOP_SESSION
    QTest::addColumn<QString>("wayland");        // WAYLAND_DISPLAY
    QTest::addColumn<QString>("display");        // DISPLAY
    QTest::addColumn<QString>("sessionType");    // XDG_SESSION_TYPE
    // The host decides whether the variables are read at all: the Windows and macOS rows expect
    // the host's own Desktop even with GNOME or a display named.
    QTest::addColumn<HostSystem>("host");
    QTest::addColumn<Desktop>("desktop");
    // The display name detectDesktop returns; on Linux the setter's desktopName() must give the
    // same text.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setter"); // what the factory makes on Linux

    const auto onLinux = HostSystem::Linux;
    // clang-format off
    QTest::newRow("GNOME") << "GNOME" << "" << "wayland-0" << ":0" << "wayland" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    // XDG_CURRENT_DESKTOP is a colon-separated list read name by name: "ubuntu" is not recognised,
    // so "GNOME" decides.
    QTest::newRow("Ubuntu's GNOME names itself first") << "ubuntu:GNOME" << "ubuntu" << "" << ":0" << "x11" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    // Each name in turn: the first may be a distribution's own, with no session name to fall back on.
    QTest::newRow("Zorin's GNOME, no session name") << "zorin:GNOME" << "" << "wayland-0" << ":0" << "wayland" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    QTest::newRow("Pop!_OS's GNOME, no session name") << "pop:GNOME" << "" << "" << ":0" << "x11" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    // Two unrecognised names are passed over before "XFCE" matches, so the search does not stop
    // after the second name.
    QTest::newRow("a third name after two unknown ones") << "acme:corp:XFCE" << "" << "" << ":0" << "x11" << onLinux << Desktop::Xfce << "XFCE" << "XfceWallpaper";
    QTest::newRow("GNOME Flashback") << "GNOME-Flashback:GNOME" << "" << "" << ":0" << "" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    // Unity and Pantheon keep Desktop values of their own but are served by GnomeWallpaper.
    QTest::newRow("Unity") << "Unity" << "" << "" << ":0" << "" << onLinux << Desktop::Unity << "Unity" << "GnomeWallpaper";
    // Budgie is listed before GNOME, so Budgie is reported, while the setter is still
    // GnomeWallpaper.
    QTest::newRow("Budgie before the GNOME it builds on") << "Budgie:GNOME" << "" << "" << ":0" << "" << onLinux << Desktop::Budgie << "Budgie" << "GnomeWallpaper";
    QTest::newRow("Pantheon") << "Pantheon" << "" << "" << ":0" << "" << onLinux << Desktop::Pantheon << "Pantheon" << "GnomeWallpaper";
    QTest::newRow("Cinnamon") << "X-Cinnamon" << "" << "" << ":0" << "" << onLinux << Desktop::Cinnamon << "Cinnamon" << "CinnamonWallpaper";
    QTest::newRow("MATE") << "MATE" << "" << "" << ":0" << "" << onLinux << Desktop::Mate << "MATE" << "MateWallpaper";
    QTest::newRow("KDE") << "KDE" << "" << "" << ":0" << "" << onLinux << Desktop::Kde << "KDE Plasma" << "KdeWallpaper";
    QTest::newRow("XFCE") << "XFCE" << "" << "" << ":0" << "" << onLinux << Desktop::Xfce << "XFCE" << "XfceWallpaper";
    QTest::newRow("LXQt") << "LXQt" << "" << "" << ":0" << "" << onLinux << Desktop::Lxqt << "LXQt" << "LxqtWallpaper";
    QTest::newRow("LXDE") << "LXDE" << "" << "" << ":0" << "" << onLinux << Desktop::Lxde << "LXDE" << "LxdeWallpaper";
    QTest::newRow("sway") << "sway" << "" << "wayland-1" << ":0" << "wayland" << onLinux << Desktop::Sway << "sway" << "SwayWallpaper";
    // These compositors all map to Desktop::Sway and SwayWallpaper, yet the name keeps their own
    // spelling. In "labwc:wlroots" the first name supplies it.
    QTest::newRow("river is served like sway") << "river" << "" << "wayland-1" << "" << "wayland" << onLinux << Desktop::Sway << "river" << "SwayWallpaper";
    QTest::newRow("labwc is served like sway") << "labwc:wlroots" << "" << "wayland-1" << "" << "wayland" << onLinux << Desktop::Sway << "labwc" << "SwayWallpaper";
    QTest::newRow("Wayfire is served like sway") << "Wayfire" << "" << "wayland-1" << "" << "wayland" << onLinux << Desktop::Sway << "Wayfire" << "SwayWallpaper";
    // Matching ignores case, but the name comes back in its usual spelling: "x-cinnamon" gives
    // "Cinnamon", "BUDGIE" gives "Budgie".
    QTest::newRow("names in lower case") << "x-cinnamon" << "" << "" << ":0" << "" << onLinux << Desktop::Cinnamon << "Cinnamon" << "CinnamonWallpaper";
    QTest::newRow("names in upper case") << "BUDGIE:GNOME" << "" << "" << ":0" << "" << onLinux << Desktop::Budgie << "Budgie" << "GnomeWallpaper";
    // Splitting "::MATE:" yields empty pieces on both sides; they are skipped rather than counted
    // as an unknown desktop.
    QTest::newRow("empty names between colons are skipped") << "::MATE:" << "" << "" << ":0" << "" << onLinux << Desktop::Mate << "MATE" << "MateWallpaper";
    // When both variables name a known desktop, XDG_CURRENT_DESKTOP decides and DESKTOP_SESSION is
    // ignored.
    QTest::newRow("the current desktop wins over the session") << "KDE" << "gnome" << "" << ":0" << "" << onLinux << Desktop::Kde << "KDE Plasma" << "KdeWallpaper";

    // With XDG_CURRENT_DESKTOP unset, DESKTOP_SESSION decides. Suffixed names such as
    // "ubuntu-wayland", "cinnamon2d" and "plasmawayland" still map to their desktop.
    QTest::newRow("session gnome") << "" << "gnome" << "" << ":0" << "" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    QTest::newRow("session ubuntu is GNOME") << "" << "ubuntu-wayland" << "wayland-0" << "" << "" << onLinux << Desktop::Gnome << "GNOME" << "GnomeWallpaper";
    QTest::newRow("session cinnamon2d") << "" << "cinnamon2d" << "" << ":0" << "" << onLinux << Desktop::Cinnamon << "Cinnamon" << "CinnamonWallpaper";
    QTest::newRow("session mate") << "" << "mate" << "" << ":0" << "" << onLinux << Desktop::Mate << "MATE" << "MateWallpaper";
    QTest::newRow("session plasmawayland") << "" << "plasmawayland" << "wayland-0" << "" << "" << onLinux << Desktop::Kde << "KDE Plasma" << "KdeWallpaper";
    // Only the last part of a path is matched: "/usr/share/xsessions/plasma" is read as "plasma",
    // which is KDE.
    QTest::newRow("session given as a path") << "" << "/usr/share/xsessions/plasma" << "" << ":0" << "" << onLinux << Desktop::Kde << "KDE Plasma" << "KdeWallpaper";
    QTest::newRow("session xfce") << "" << "xfce" << "" << ":0" << "" << onLinux << Desktop::Xfce << "XFCE" << "XfceWallpaper";
    QTest::newRow("session LXDE") << "" << "LXDE" << "" << ":0" << "" << onLinux << Desktop::Lxde << "LXDE" << "LxdeWallpaper";
    // An unrecognised current desktop does not end the search: "budgie-desktop" from the session
    // gives Budgie.
    QTest::newRow("an unknown current desktop falls back to the session") << "Unheard-Of" << "budgie-desktop" << "" << ":0" << "" << onLinux << Desktop::Budgie << "Budgie" << "GnomeWallpaper";

    // A window manager with no setter of its own, running on X, is reported as "plain X11" and
    // gets the X root setter.
    QTest::newRow("i3 on X is plain X11") << "i3" << "i3" << "" << ":1" << "x11" << onLinux << Desktop::PlainX11 << "plain X11" << "X11RootWallpaper";
    QTest::newRow("openbox on X is plain X11") << "" << "openbox" << "" << ":0" << "" << onLinux << Desktop::PlainX11 << "plain X11" << "X11RootWallpaper";
    QTest::newRow("X with nothing named is plain X11") << "" << "" << "" << ":0" << "" << onLinux << Desktop::PlainX11 << "plain X11" << "X11RootWallpaper";
    // With only DISPLAY set, Hyprland is treated as plain X11. The next row adds Wayland and the
    // same name yields Unknown, keeping "Hyprland" as the name.
    QTest::newRow("Hyprland with only X is plain X11") << "Hyprland" << "" << "" << ":0" << "" << onLinux << Desktop::PlainX11 << "plain X11" << "X11RootWallpaper";
    QTest::newRow("Hyprland under Wayland has no class") << "Hyprland" << "hyprland" << "wayland-1" << ":0" << "wayland" << onLinux << Desktop::Unknown << "Hyprland" << "UnsupportedWallpaper";
    // Either WAYLAND_DISPLAY or XDG_SESSION_TYPE=wayland marks a Wayland session. A DISPLAY beside
    // it does not bring back X11RootWallpaper.
    QTest::newRow("an unnamed Wayland desktop never gets the X root") << "" << "" << "wayland-0" << ":0" << "" << onLinux << Desktop::Unknown << "an unknown Wayland desktop" << "UnsupportedWallpaper";
    QTest::newRow("a Wayland session without WAYLAND_DISPLAY never gets the X root") << "" << "" << "" << ":0" << "wayland" << onLinux << Desktop::Unknown << "an unknown Wayland desktop" << "UnsupportedWallpaper";
    // With neither display variable set, the session is "no graphical desktop" and the setter is
    // UnsupportedWallpaper.
    QTest::newRow("no display at all") << "" << "" << "" << "" << "tty" << onLinux << Desktop::Unknown << "no graphical desktop" << "UnsupportedWallpaper";

    // The setter cell stays empty here because the factory is checked only for Linux rows.
    QTest::newRow("Windows is Windows whatever the variables say") << "GNOME" << "" << "" << ":0" << "" << HostSystem::Windows << Desktop::Windows << "Windows" << "";
    QTest::newRow("macOS is macOS whatever the variables say") << "" << "" << "" << ":0" << "" << HostSystem::MacOS << Desktop::MacOS << "macOS" << "";
    // clang-format on
}

void TestDesktopDetection::sessionPicksTheDesktopAndItsSetter()
{
    QFETCH(QString, currentDesktop);
    QFETCH(QString, desktopSession);
    QFETCH(QString, wayland);
    QFETCH(QString, display);
    QFETCH(QString, sessionType);
    QFETCH(HostSystem, host);
    QFETCH(Desktop, desktop);
    QFETCH(QString, name);
    QFETCH(QString, setter);

    QProcessEnvironment environment;
    // Only non-empty values are inserted, so a row cannot express a variable that is set to an
    // empty string.
    const auto setIfAny = [&](const char* variable, const QString& value) {
        if (!value.isEmpty())
            environment.insert(QString::fromLatin1(variable), value);
    };
    setIfAny("XDG_CURRENT_DESKTOP", currentDesktop);
    setIfAny("DESKTOP_SESSION", desktopSession);
    setIfAny("WAYLAND_DISPLAY", wayland);
    setIfAny("DISPLAY", display);
    setIfAny("XDG_SESSION_TYPE", sessionType);

    // The host is passed in explicitly, so the Windows and macOS rows run on any machine.
    const DetectedDesktop detected = detectDesktop(environment, host);
    QCOMPARE(detected.desktop, desktop);
    QCOMPARE(detected.name, name);
    // makeWallpaperSetter takes no host, so its class and name are compared only where the host is
    // Linux.
    if (host == HostSystem::Linux) {
        const std::unique_ptr<WallpaperSetter> made = makeWallpaperSetter(environment);
        QCOMPARE(classOf(made.get()), setter);
        QCOMPARE(made->desktopName(), name);
    }
}

// Hyprland under Wayland gets UnsupportedWallpaper, as the data rows show. Its apply must fail
// with onceARun set, and its message must name both the bitmap path and the desktop.
void TestDesktopDetection::sessionNoClassServesSaysWhereTheBitmapIsAndWhatTheDesktopIs()
{
    QProcessEnvironment environment;
    environment.insert("XDG_CURRENT_DESKTOP", "Hyprland");
    environment.insert("WAYLAND_DISPLAY", "wayland-1");
    const std::unique_ptr<WallpaperSetter> setter = makeWallpaperSetter(environment);
    // The test never creates this file; only the path's appearance in the message is checked.
    const WallpaperSetter::Result result = setter->apply("/home/someone/.local/share/tapestrel/Tapestrel.bmp");
    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains("/home/someone/.local/share/tapestrel/Tapestrel.bmp"), qPrintable(result.message));
    QVERIFY2(result.message.contains("Hyprland"), qPrintable(result.message));
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestDesktopDetection)
#include "tst_DesktopDetection.moc"
