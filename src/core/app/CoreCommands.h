#pragma once

#include "core/app/AppCore.h"
#include "core/app/SessionStart.h"
#include "core/remote/CommandTarget.h"

#include <QObject>

// The command line's requests: each is the core's intent of the same name, and its outcome goes back to the caller
// (OutcomePolicy answers once the wallpaper it asked for has run). Showing the window is the windows' to do: it asks
// for it.
class CoreCommands final : public QObject, public CommandTarget {
    Q_OBJECT
public:
    CoreCommands(AppCore& core, const SessionStart& sessionStart);

    void next(Answer reply) override;
    void previous(Answer reply) override;
    void start(Answer reply) override;
    void stop(Answer reply) override;
    void show(Answer reply) override;
    void quit(Answer reply) override;
    void set(const QString& path, Answer reply) override;
    void status(Answer reply) override;

signals:
    void showRequested();

private:
    void answer(const Outcome& outcome, const Answer& reply);

    AppCore& m_core;
    const SessionStart& m_sessionStart;
};
