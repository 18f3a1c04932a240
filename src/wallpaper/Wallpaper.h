#pragma once

#include "library/Picture.h"
#include "platform/WallpaperSetter.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct WallpaperThread;

// Turns the current picture into the desktop wallpaper: "Tapestrel.bmp" is written, then the desktop is told.
// Both run on a thread of their own, so a big picture or a desktop that does not answer never holds the window.
// It also decides what the user hears of a failure; the window only shows it.
class Wallpaper final : public QObject {
    Q_OBJECT
public:
    // Who hears of a failure: the window, or whoever asked from outside it (the command line), who hears every
    // failure and is the only one to.
    enum class ReportTo { Window, Caller };

    struct Outcome {
        bool written = false; // "Tapestrel.bmp" now holds the picture
        bool told = false;    // the desktop was told and did not refuse
        QString message;      // to show now; empty when there is nothing new to say
        ReportTo reportTo = ReportTo::Window;
        quint64 number = 0;   // the request this answers; the ones before it that never ran were replaced by it
    };

    Wallpaper(QString bitmapPath, WallpaperSetter& setter, QObject* parent = nullptr);
    // Waits for the apply that runs, at most finishBound, and drops one that waits.
    ~Wallpaper() override;

    // The Windows directory with one trailing separator, asked for once a run. Systems without one report the
    // folder the bitmap is written to (the user's own data folder, since the Windows directory is not writable).
    QString WindowsDir();
    const QString& bitmapPath() const { return m_bitmapPath; }

    // Both return at once; finished() says how it went. A request made while another runs waits for it, and
    // replaces any request already waiting: only the latest picture is worth applying.
    //
    // The scheduler's way: each step runs even when the one before failed, so the desktop is told (and shows the
    // bitmap already there) even if writing failed. A failure is reported once while it lasts, not at every change.
    void change(const Picture& picture);
    // "Set Wall Paper": stops at the first failure, and reports every failure.
    // Returns the request's number, which its outcome carries.
    quint64 set(const Picture& picture, ReportTo reportTo = ReportTo::Window);

    // A request runs or waits.
    bool busy() const { return m_asked != m_answered; }
    // Waits up to `bound` for the running apply, dropping a waiting one; false when it still runs. The program's
    // end: a desktop that hangs must not keep the program from ending. Nothing is asked for after it.
    bool finish(std::chrono::milliseconds bound);

    static constexpr std::chrono::milliseconds finishBound{3000};

signals:
    // On the GUI thread, once for every request that ran.
    void finished(const Wallpaper::Outcome& outcome);

private:
    friend struct WallpaperThread;
    enum class Kind { Change, Set, FollowUp };
    struct Job {
        Kind kind = Kind::Set;
        Picture picture;
        ScreenLayout screens;
        quint64 number = 0;
        ReportTo reportTo = ReportTo::Window;
    };
    // What the wallpaper's thread did, without any decision on what the user hears.
    struct Done {
        Kind kind = Kind::Set;
        quint64 number = 0;
        ReportTo reportTo = ReportTo::Window;
        bool written = false;
        QString writeFailure;
        std::optional<WallpaperSetter::Result> told; // none when the desktop was not told
    };

    quint64 request(Kind kind, const Picture& picture, ReportTo reportTo = ReportTo::Window);
    void requestFollowUp();
    void jobDone(const Done& done);

    QString m_bitmapPath;
    WallpaperSetter& m_setter;
    QString m_winDirCache;           // WindowsDir(), once asked
    bool m_unservedReported = false; // a desktop that cannot be served this run was reported
    QSet<QString> m_reported;        // failures reported by change() since the last success
    quint64 m_asked = 0;             // the number of the latest request
    quint64 m_answered = 0;          // the number of the latest request that ran
    std::optional<bool> m_finished;  // finish() was called, and whether the thread was then idle
    std::shared_ptr<WallpaperThread> m_thread; // shared with the thread, which may outlive this after a hang
};
