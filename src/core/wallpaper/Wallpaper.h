#pragma once

#include "core/library/Picture.h"
#include "platform/WallpaperSetter.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

struct WallpaperThread;

// Turns the current picture into the desktop wallpaper: "Tapestrel.bmp" is written, then the desktop is told.
// Both run on a thread of their own, so a big picture or a desktop that does not answer never holds the window.
// It reports what happened as it happened; what the user hears of it is decided by whoever asked (OutcomePolicy).
class Wallpaper final : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Change,   // the scheduler's way: each step runs even when the one before failed
        Set,      // "Set Wall Paper": stops at the first failure
        FollowUp, // work the desktop's setter asked for later; never reported
    };

    // What one request did.
    struct Done {
        Kind kind = Kind::Set;
        quint64 number = 0;   // the request this answers; the ones before it that never ran were replaced by it
        QString bitmap;       // the bitmap's path
        bool written = false; // the bitmap now holds the picture
        QString writeFailure;
        std::optional<WallpaperSetter::Result> told; // none when the desktop was not told
        // The picture is the wallpaper now.
        bool ok() const { return written && told && told->ok; }
        // What went wrong, as the writer or the desktop put it; empty when nothing did.
        QString problem() const
        {
            if (!written)
                return writeFailure;
            return told && !told->ok ? told->message : QString();
        }
    };

    Wallpaper(QString bitmapPath, WallpaperSetter& setter, QObject* parent = nullptr);
    // Waits for the apply that runs, at most finishBound, and drops one that waits.
    ~Wallpaper() override;

    const QString& bitmapPath() const { return m_bitmapPath; }

    // Both return at once with the request's number; finished() says how it went. A request made while another
    // runs waits for it, and replaces any request already waiting: only the latest picture is worth applying.
    //
    // The scheduler's way: each step runs even when the one before failed, so the desktop is told (and shows the
    // bitmap already there) even if writing failed.
    quint64 change(const Picture& picture);
    // "Set Wall Paper": stops at the first failure.
    quint64 set(const Picture& picture);

    // A request runs or waits.
    bool busy() const { return m_asked != m_answered; }
    // Waits up to `bound` for the running apply, dropping a waiting one; false when it still runs. The program's
    // end: a desktop that hangs must not keep the program from ending. Nothing is asked for after it.
    bool finish(std::chrono::milliseconds bound);

    static constexpr std::chrono::milliseconds finishBound{3000};

signals:
    // On the GUI thread, once for every request that ran.
    void finished(const Wallpaper::Done& done);

private:
    friend struct WallpaperThread;
    struct Job {
        Kind kind = Kind::Set;
        Picture picture;
        ScreenLayout screens;
        quint64 number = 0;
    };

    quint64 request(Kind kind, const Picture& picture);
    void requestFollowUp();
    void jobDone(const Done& done);

    QString m_bitmapPath;
    WallpaperSetter& m_setter;
    quint64 m_asked = 0;             // the number of the latest request
    quint64 m_answered = 0;          // the number of the latest request that ran
    std::optional<bool> m_finished;  // finish() was called, and whether the thread was then idle
    std::shared_ptr<WallpaperThread> m_thread; // shared with the thread, which may outlive this after a hang
};
