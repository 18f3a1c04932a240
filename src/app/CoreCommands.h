#pragma once

#include "remote/CommandTarget.h"
#include "app/AppCore.h"
#include "scheduler/Scheduler.h"
#include "wallpaper/Wallpaper.h"

#include <QList>
#include <QObject>


// The command line's requests carried out by the core; it only forwards them and waits for the wallpaper's
// outcome to answer. Showing the window and ending the program are the windows' to do: it asks for them.
class CoreCommands final : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit CoreCommands(AppCore& core);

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
    // As "Exit": the list is saved and the program ends. Asked for after the reply has left.
    void exitRequested();

private:
    void step(Scheduler::Step step, Answer reply);
    void answer(const AppCore::CallerResult& result, Answer reply);
    void wallpaperApplied(const Wallpaper::Outcome& outcome);

    struct Waiting {
        quint64 wallpaper;
        QString note;
        Answer reply;
    };
    AppCore& m_core;
    QList<Waiting> m_waiting;
};
