/*
 * Carries out the command line's requests on AppCore and answers each one through its Answer
 * callback. Requests that make no wallpaper are answered at once. A request that makes one waits
 * in m_waiting, keyed by its wallpaper request number, until Wallpaper::finished reports that
 * number or a later one.
 */
#include "app/CoreCommands.h"

#include <QTimer>

CoreCommands::CoreCommands(AppCore& core) : m_core(core)
{
    connect(&core.wallpaper(), &Wallpaper::finished, this, &CoreCommands::wallpaperApplied);
}

void CoreCommands::next(Answer reply) { step(Scheduler::Step::Next, std::move(reply)); }

void CoreCommands::previous(Answer reply) { step(Scheduler::Step::Previous, std::move(reply)); }

void CoreCommands::step(Scheduler::Step step, Answer reply) { answer(m_core.stepForCaller(step), std::move(reply)); }

void CoreCommands::start(Answer reply) { answer(m_core.startForCaller(), std::move(reply)); }

void CoreCommands::stop(Answer reply)
{
    m_core.stopChanges();
    reply({true, QString()});
}

void CoreCommands::show(Answer reply)
{
    emit showRequested();
    reply({true, QString()});
}

void CoreCommands::quit(Answer reply)
{
    reply({true, QString()});
    // After the reply has left: "Exit" ends the event loop that sends it.
    QTimer::singleShot(0, this, &CoreCommands::exitRequested);
}

void CoreCommands::set(const QString& path, Answer reply) { answer(m_core.setForCaller(path), std::move(reply)); }

void CoreCommands::status(Answer reply)
{
    Status status;
    status.picture = m_core.currentPath();
    status.running = m_core.changesRunning();
    status.nextChange = m_core.nextChange();
    status.desktop = m_core.desktopName();
    reply({true, statusText(status)});
}

void CoreCommands::answer(const AppCore::CallerResult& result, Answer reply)
{
    // A failure is answered at once; a success with no wallpaper request is answered with its
    // note.
    if (!result.failure.isEmpty())
        return reply({false, result.failure});
    if (result.wallpaper == 0)
        return reply({true, result.note});
    m_waiting.append({result.wallpaper, result.note, std::move(reply)});
}

void CoreCommands::wallpaperApplied(const Wallpaper::Outcome& outcome)
{
    // A request still waiting when a later one was asked for was replaced by it: the later one's outcome is its own.
    for (qsizetype n = 0; n < m_waiting.size();) {
        // Example: with requests 5 and 7 waiting, outcome 6 answers 5 and leaves 7 waiting. n is
        // not advanced after takeAt, because the next entry moves into place n.
        if (m_waiting.at(n).wallpaper > outcome.number) {
            ++n;
            continue;
        }
        const Waiting waiting = m_waiting.takeAt(n);
        const bool ok = outcome.written && outcome.told;
        QString message = ok ? waiting.note : outcome.message;
        if (!ok && message.isEmpty())
            message = tr("The wallpaper could not be changed.");
        waiting.reply({ok, message});
    }
}
