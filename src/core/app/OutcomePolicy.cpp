#include "core/app/OutcomePolicy.h"

#include <QDir>

OutcomePolicy::OutcomePolicy(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("OutcomePolicy")); }

void OutcomePolicy::deliver(Asker asker, const Outcome& outcome, const Answer& answer)
{
    if (asker == Asker::Caller) {
        if (outcome.wallpaper == 0 || !outcome.done) {
            if (answer)
                answer(outcome);
            return;
        }
        m_waiting.append({asker, outcome, answer});
        return;
    }
    if (outcome.wallpaper != 0)
        m_waiting.append({asker, outcome, {}});
    for (const Message& message : outcome.messages)
        emit told(message);
}

void OutcomePolicy::wallpaperFinished(const Wallpaper::Done& done)
{
    const bool unserved = done.told && !done.told->ok && done.told->onceARun;
    // Whatever failed before is over; if it comes back, the user hears of it again.
    if (done.written && done.told && (done.told->ok || unserved))
        m_toldWhileLasting.clear();

    // Taken out first: a message box opened below runs the event loop, and with it the next request's outcome.
    QList<Waiting> answered;
    for (qsizetype n = 0; n < m_waiting.size();) {
        if (m_waiting.at(n).outcome.wallpaper > done.number)
            ++n;
        else
            answered.append(m_waiting.takeAt(n));
    }
    for (const Waiting& waiting : std::as_const(answered)) {
        if (waiting.asker == Asker::Caller) {
            answerCaller(waiting, done);
        } else if (waiting.outcome.wallpaper == done.number) {
            // A window's or the program's request that a later one replaced never ran: nothing to tell of it.
            for (const Message& message : wallpaperMessages(waiting.asker, done))
                emit told(message);
        }
    }
}

void OutcomePolicy::answerCaller(const Waiting& waiting, const Wallpaper::Done& done)
{
    Outcome outcome = waiting.outcome;
    if (!done.ok()) {
        outcome.done = false;
        outcome.messages = wallpaperMessages(Asker::Caller, done);
        if (outcome.messages.isEmpty())
            outcome.messages = {Message{tr("The wallpaper could not be changed.")}};
    }
    if (waiting.answer)
        waiting.answer(outcome);
}

QList<Message> OutcomePolicy::wallpaperMessages(Asker asker, const Wallpaper::Done& done)
{
    QStringList failures;
    if (!done.written)
        failures << tr("The wallpaper could not be written to %1: %2.\nThe desktop keeps the wallpaper it had.")
                        .arg(QDir::toNativeSeparators(done.bitmap), done.writeFailure);
    QString text;
    if (done.told && !done.told->ok) {
        if (done.told->onceARun) {
            // The caller has not heard it from the windows; they still hear it once, when they first ask.
            if (asker == Asker::Caller || !m_unservedTold) {
                m_unservedTold = m_unservedTold || asker != Asker::Caller;
                text = done.told->message;
            }
        } else {
            failures << done.told->message;
        }
    }
    for (const QString& failure : std::as_const(failures)) {
        if (asker == Asker::Program) {
            if (m_toldWhileLasting.contains(failure))
                continue;
            m_toldWhileLasting.insert(failure);
        }
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + failure;
    }
    if (text.isEmpty())
        return {};
    return {Message{text}};
}
