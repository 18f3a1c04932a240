#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The monitors as the GUI sees them, taken on the GUI thread and handed to a setter as data: Qt's screens may only
// be asked there, and the wallpaper is applied on a thread of its own.
struct ScreenLayout {
    QString platform;      // Qt's platform plugin ("xcb", "wayland", ...); empty without a GUI
    QByteArray display;    // DISPLAY as Qt uses it
    QList<QRect> monitors; // each monitor in device pixels (on X11, the root window's own)
    QStringList names;     // each monitor's name (its output), in the same order

    // The layout now; on the GUI thread only.
    static ScreenLayout current();
};

// Tells the desktop to show a bitmap file as the wallpaper. One class per desktop; the factory picks one.
// The wallpaper calls applyOn() and followUp() on a thread of its own, one call at a time, so there a setter never
// calls Qt that belongs to the GUI thread (screens, timers, widgets); what it needs from there it gets as data.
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
    // Tells the desktop at once. Setters that need the GUI's data take it here, so they are called on the GUI
    // thread; the others on any.
    virtual Result apply(const QString& bitmapPath) = 0;
    // The same, on the wallpaper's thread, with the monitors as they were when the user asked.
    virtual Result applyOn(const QString& bitmapPath, const ScreenLayout& screens)
    {
        Q_UNUSED(screens);
        return apply(bitmapPath);
    }
    // On the GUI thread once applyOn() has told the desktop: a setter that watches the screens or keeps a timer
    // starts them here.
    virtual void applied() {}
    // Work a setter asked for later through requestFollowUp() (the plain root painted again for new monitors, an
    // older background client ended), run where applyOn() runs, never alongside it.
    virtual void followUp(const ScreenLayout& screens) { Q_UNUSED(screens); }
    // Where requestFollowUp() goes, and who set it; until someone has, the follow-up runs at once on the GUI
    // thread.
    void setFollowUpRequest(std::function<void()> request, const void* owner)
    {
        m_followUpRequest = std::move(request);
        m_followUpOwner = owner;
    }
    // `owner` goes away: its request goes with it, unless someone else has set theirs since.
    void dropFollowUpRequest(const void* owner)
    {
        if (m_followUpOwner == owner)
            setFollowUpRequest({}, nullptr);
    }

protected:
    // Asks for followUp(), on the GUI thread.
    void requestFollowUp()
    {
        if (m_followUpRequest)
            m_followUpRequest();
        else
            followUp(ScreenLayout::current());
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
    std::function<void()> m_followUpRequest;
    const void* m_followUpOwner = nullptr;
};

// The setter for the session described by `environment` (XDG_CURRENT_DESKTOP, DESKTOP_SESSION, WAYLAND_DISPLAY,
// DISPLAY, ...).
std::unique_ptr<WallpaperSetter> makeWallpaperSetter(const QProcessEnvironment& environment);
