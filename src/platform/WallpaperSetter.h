#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

// The monitors as the GUI sees them, taken on the GUI thread and handed to a setter as data: Qt's screens may only
// be asked there, and the wallpaper is applied on a thread of its own.
struct ScreenLayout {
    QString platform;      // Qt's platform plugin ("xcb", "wayland", ...); empty without a GUI
    QByteArray display;    // DISPLAY as Qt uses it
    QList<QRect> monitors; // each monitor in device pixels (on X11, the root window's own)

    // The layout now; on the GUI thread only.
    static ScreenLayout current();
};

// Tells the desktop to show a bitmap file as the wallpaper. One class per desktop; the factory picks one.
// apply() runs on the wallpaper's own thread, so a setter never calls GUI-thread-only Qt (widgets, screens).
class WallpaperSetter {
public:
    struct Result {
        bool ok = true;
        QString message;       // for the user, when !ok: what failed and what was kept
        bool onceARun = false; // the desktop cannot be served this run (no service, no tool): say so only once
    };

    virtual ~WallpaperSetter() = default;
    // How the desktop is named in messages ("GNOME", "plain X11", ...).
    virtual QString desktopName() const = 0;
    virtual Result apply(const QString& bitmapPath) = 0;
    // The same, for a desktop whose picture depends on the monitors: `screens` as they were when it was asked.
    virtual Result applyOn(const QString& bitmapPath, const ScreenLayout& screens)
    {
        Q_UNUSED(screens);
        return apply(bitmapPath);
    }
    // Called on the GUI thread once an apply has run: a setter that follows the monitors starts to here.
    virtual void applied() {}
    // Paints again what it applied last, for `screens`, when it asked for that through the repaint hook; the
    // wallpaper's thread runs it, after whatever apply it is doing.
    virtual void repaint(const ScreenLayout& screens) { Q_UNUSED(screens); }
    // Where a setter that wants a repaint (the monitors changed) asks for one, and who set it; until someone is
    // set here, the repaint runs at once on the GUI thread.
    void setRepaintRequest(std::function<void()> request, const void* owner)
    {
        m_repaintRequest = std::move(request);
        m_repaintOwner = owner;
    }
    // `owner` goes away: its request goes with it, unless someone else has set theirs since.
    void dropRepaintRequest(const void* owner)
    {
        if (m_repaintOwner == owner)
            setRepaintRequest({}, nullptr);
    }

protected:
    // Asks for repaint(), on the GUI thread.
    void requestRepaint()
    {
        if (m_repaintRequest)
            m_repaintRequest();
        else
            repaint(ScreenLayout::current());
    }

    // Desktops that cache the picture by its file name never show a file rewritten under the same name, and some
    // ignore a setting set to the value it already has. This hands them the bitmap under one of two names beside
    // it ("Tapestrel-a.bmp", "Tapestrel-b.bmp"), never the one they hold now.
    //
    //     FreshName fresh(bitmapPath);
    //     if (tellTheDesktop(fresh.path())) fresh.handedOver();
    //
    // The name the desktop holds is removed only once it has taken the new one; if it refused, the new name goes
    // again, so the picture it shows never loses its file.
    class FreshName {
    public:
        explicit FreshName(const QString& bitmapPath);
        ~FreshName();
        FreshName(const FreshName&) = delete;
        FreshName& operator=(const FreshName&) = delete;

        // The name to hand over; the bitmap's own path when no second name could be made (a full disk).
        const QString& path() const { return m_path; }
        // The desktop took path(): the name it held before is no longer needed.
        void handedOver();
        // The desktop took path() in some places and kept the name it held in others: both stay.
        void partlyHandedOver() { m_handedOver = true; }

    private:
        QString m_path;
        QString m_previous; // the name the desktop held, empty when none
        bool m_made = false;
        bool m_handedOver = false;
    };

private:
    std::function<void()> m_repaintRequest;
    const void* m_repaintOwner = nullptr;
};

// The setter for the session described by `environment` (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, WAYLAND_DISPLAY,
// DISPLAY, ...).
std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment);
