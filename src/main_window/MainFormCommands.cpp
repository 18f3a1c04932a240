/*
 * Carries out each command-line request through the main window's scheduler, tray and wallpaper
 * flows, and answers through the Answer callback it was given. Requests that need no wallpaper
 * change are answered at once. Those that change the wallpaper are queued with the number their
 * wallpaper job was given. They are answered when Wallpaper::finished reports an outcome whose
 * number is at least theirs.
 */
#include "main_window/MainFormCommands.h"

#include "main_window/AppServices.h"
#include "main_window/MainForm.h"
#include "platform/WallpaperSetter.h"
#include "scheduler/SchedulerController.h"
#include "scheduler/frmTimer.h"
#include "tray/Tray.h"

#include <QPushButton>
#include <QTimer>

MainFormCommands::MainFormCommands(MainForm& form) : m_form(form)
{
    // Made once, in the constructor, so that it is in place before any request can be queued;
    // without it a queued request would never be answered.
    connect(&form.wallpaper(), &Wallpaper::finished, this, &MainFormCommands::wallpaperApplied);
}

void MainFormCommands::next(Answer reply) { step(Scheduler::Step::Next, std::move(reply)); }

void MainFormCommands::previous(Answer reply) { step(Scheduler::Step::Previous, std::move(reply)); }

void MainFormCommands::step(Scheduler::Step step, Answer reply)
{
    const SchedulerController::Stepped stepped = m_form.scheduler().stepForCaller(step);
    // A failure means no wallpaper job was started, so the request is answered at once; otherwise
    // the step's note becomes the reply on success.
    if (!stepped.failure.isEmpty())
        return reply({false, stepped.failure});
    await(stepped.wallpaper, stepped.note, std::move(reply));
}

void MainFormCommands::start(Answer reply)
{
    const QString refusal = m_form.scheduler().startForCaller();
    reply({refusal.isEmpty(), refusal});
}

void MainFormCommands::stop(Answer reply)
{
    m_form.scheduler().stopChanges();
    reply({true, QString()});
}

void MainFormCommands::show(Answer reply)
{
    m_form.tray().bringToFront();
    reply({true, QString()});
}

void MainFormCommands::quit(Answer reply)
{
    reply({true, QString()});
    // After the reply has left: "Exit" ends the event loop that sends it.
    QTimer::singleShot(0, m_form.cmdCancel, &QPushButton::click);
}

void MainFormCommands::set(const QString& path, Answer reply)
{
    QString failure;
    const quint64 wallpaper = m_form.setWallPaperFromFile(path, &failure);
    if (!failure.isEmpty())
        return reply({false, failure});
    await(wallpaper, QString(), std::move(reply));
}

void MainFormCommands::status(Answer reply)
{
    const SchedulerController& changes = m_form.scheduler();
    Status status;
    status.picture = m_form.currentPicture().path();
    status.running = changes.scheduler().isRunning();
    status.nextChange = changes.scheduler().nextDue(changes.settingsWindow().settings());
    status.desktop = m_form.services().wallpaperSetter.desktopName();
    reply({true, statusText(status)});
}

void MainFormCommands::await(quint64 wallpaper, const QString& note, Answer reply)
{
    // Nothing is answered here: the reply waits in the queue for wallpaperApplied.
    m_waiting.append({wallpaper, note, std::move(reply)});
}

void MainFormCommands::wallpaperApplied(const Wallpaper::Outcome& outcome)
{
    // A request still waiting when a later one was asked for was replaced by it: the later one's outcome is its own.
    for (qsizetype n = 0; n < m_waiting.size();) {
        // A later job's outcome also answers the earlier jobs it replaced: with waiting numbers 3
        // and 5 and an outcome numbered 4, request 3 is answered and 5 stays queued. After takeAt,
        // n is not advanced, because the next entry has moved into slot n.
        if (m_waiting.at(n).wallpaper > outcome.number) {
            ++n;
            continue;
        }
        const Waiting waiting = m_waiting.takeAt(n);
        // Success needs both the write and the desktop's acceptance. On success the reply carries
        // the request's note, which is empty for "set"; on failure it carries the outcome's
        // message, or the fallback text when that message is empty.
        const bool ok = outcome.written && outcome.told;
        QString message = ok ? waiting.note : outcome.message;
        if (!ok && message.isEmpty())
            message = tr("The wallpaper could not be changed.");
        waiting.reply({ok, message});
    }
}
