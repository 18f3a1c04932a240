/*
 * Turns each command-line request into the core's intent of the same name and replies through
 * `reply`. Intents returning an Outcome go through answer(), where the policy may hold the reply
 * until a started wallpaper request has run; show, quit and status reply at once.
 */
#include "core/app/CoreCommands.h"

#include <QTimer>

CoreCommands::CoreCommands(AppCore& core, const SessionStart& sessionStart)
    : m_core(core), m_sessionStart(sessionStart)
{
}

void CoreCommands::answer(const Outcome& outcome, const Answer& reply)
{
    // The reply carries `done` and the messages' texts joined by newlines, taken from the complete
    // outcome the policy hands over.
    m_core.outcomes().deliver(OutcomePolicy::Asker::Caller, outcome,
                              [reply](const Outcome& complete) { reply({complete.done, complete.text()}); });
}

void CoreCommands::next(Answer reply) { answer(m_core.step(Scheduler::Step::Next), reply); }

void CoreCommands::previous(Answer reply) { answer(m_core.step(Scheduler::Step::Previous), reply); }

void CoreCommands::start(Answer reply) { answer(m_core.startChanges(), reply); }

void CoreCommands::stop(Answer reply) { answer(m_core.stopChanges(), reply); }

void CoreCommands::show(Answer reply)
{
    emit showRequested();
    reply({true, QString()});
}

void CoreCommands::quit(Answer reply)
{
    reply({true, QString()});
    // After the reply has left: quitting ends the event loop that sends it.
    QTimer::singleShot(0, &m_core, &AppCore::quit);
}

void CoreCommands::set(const QString& path, Answer reply) { answer(m_core.applyFile(path), reply); }

void CoreCommands::status(Answer reply)
{
    Status status;
    status.picture = m_core.currentPath();
    status.running = m_core.changesRunning();
    // Running changes resume at the next start only when settings are kept; without storage every
    // run starts as a first one.
    status.resumes = status.running && m_core.keepsSettings();
    status.nextChange = m_core.nextChange();
    status.desktop = m_core.desktopName();
    status.startsWithSession = m_sessionStart.isOn();
    reply({true, statusText(status)});
}
