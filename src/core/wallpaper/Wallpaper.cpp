#include "core/wallpaper/Wallpaper.h"

#include "core/library/Picture.h"
#include "core/wallpaper/WallpaperBitmap.h"
#include "platform/WallpaperSetter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

// The one thread that writes the bitmap and tells the desktop, and what it shares with the Wallpaper. It holds
// only what the thread needs, so that a thread still stuck in a desktop at the program's end never touches a
// Wallpaper that is gone.
struct WallpaperThread {
    WallpaperThread(WallpaperSetter& setter, QString bitmapPath)
        : setter(setter), bitmapPath(std::move(bitmapPath))
    {
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || waiting; });
            if (stopping)
                return;
            const Wallpaper::Job job = std::move(*waiting);
            waiting.reset();
            running = true;
            lock.unlock();
            const Wallpaper::Done done = work(job);
            lock.lock();
            running = false;
            if (owner && done.kind != Wallpaper::Kind::FollowUp) {
                // Queued to the GUI thread; posted under the lock, so never to a Wallpaper being destroyed.
                QMetaObject::invokeMethod(owner, [owner = owner, done] { owner->jobDone(done); },
                                          Qt::QueuedConnection);
            }
            idle.notify_all();
        }
    }

    Wallpaper::Done work(const Wallpaper::Job& job)
    {
        Wallpaper::Done done;
        done.kind = job.kind;
        done.number = job.number;
        done.bitmap = bitmapPath;
        if (job.kind == Wallpaper::Kind::FollowUp) {
            setter.followUp(job.screens);
            return done;
        }
        done.written = WallpaperBitmap::write(job.picture, bitmapPath, &done.writeFailure);
        if (done.written || job.kind == Wallpaper::Kind::Change)
            done.told = setter.applyOn(bitmapPath, job.screens);
        return done;
    }

    WallpaperSetter& setter;
    const QString bitmapPath;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::optional<Wallpaper::Job> waiting;
    bool running = false;
    bool stopping = false;
    Wallpaper* owner = nullptr;
    std::thread thread;
};

Wallpaper::Wallpaper(QString bitmapPath, WallpaperSetter& setter, QObject* parent)
    : QObject(parent), m_bitmapPath(std::move(bitmapPath)), m_setter(setter),
      m_thread(std::make_shared<WallpaperThread>(setter, m_bitmapPath))
{
    m_thread->owner = this;
    m_thread->thread = std::thread([shared = m_thread] { shared->run(); });
    m_setter.setFollowUpRequest([this] { requestFollowUp(); }, this);
}

Wallpaper::~Wallpaper()
{
    m_setter.dropFollowUpRequest(this);
    const bool ended = m_finished ? *m_finished : finish(finishBound);
    {
        const std::lock_guard lock(m_thread->mutex);
        m_thread->stopping = true;
        m_thread->owner = nullptr;
    }
    m_thread->wake.notify_all();
    // A desktop that still has not answered keeps its thread; it ends with the program.
    if (ended)
        m_thread->thread.join();
    else
        m_thread->thread.detach();
}

quint64 Wallpaper::change(const Picture& picture) { return request(Kind::Change, picture); }

quint64 Wallpaper::set(const Picture& picture) { return request(Kind::Set, picture); }

quint64 Wallpaper::request(Kind kind, const Picture& picture)
{
    // Qt's screens may only be asked here, on the GUI thread.
    Job job{kind, picture, ScreenLayout::current(), ++m_asked};
    {
        const std::lock_guard lock(m_thread->mutex);
        m_thread->waiting = std::move(job);
    }
    m_thread->wake.notify_one();
    return m_asked;
}

void Wallpaper::requestFollowUp()
{
    ScreenLayout screens = ScreenLayout::current();
    {
        const std::lock_guard lock(m_thread->mutex);
        // A picture that waits is painted for the new layout anyway; a follow-up never pushes it aside.
        if (m_thread->waiting && m_thread->waiting->kind != Kind::FollowUp)
            m_thread->waiting->screens = std::move(screens);
        else
            m_thread->waiting = Job{Kind::FollowUp, Picture::builtin(), std::move(screens), 0};
    }
    m_thread->wake.notify_one();
}

bool Wallpaper::finish(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_thread->mutex);
    m_thread->waiting.reset();
    m_finished = m_thread->idle.wait_for(lock, bound, [this] { return !m_thread->running; });
    return *m_finished;
}

void Wallpaper::jobDone(const Done& done)
{
    m_answered = done.number;
    if (done.told)
        m_setter.applied();
    emit finished(done);
}
