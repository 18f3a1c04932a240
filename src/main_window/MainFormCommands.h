#pragma once

#include "remote/CommandTarget.h"
#include "scheduler/Scheduler.h"
#include "wallpaper/Wallpaper.h"

#include <QList>
#include <QObject>

class MainForm;

// The command line's requests carried out by the main window's own flows; it only forwards them and waits for the
// wallpaper's outcome to answer.
class MainFormCommands final : public QObject, public CommandTarget {
    Q_OBJECT
public:
    explicit MainFormCommands(MainForm& form);

    void next(Answer reply) override;
    void previous(Answer reply) override;
    void start(Answer reply) override;
    void stop(Answer reply) override;
    void show(Answer reply) override;
    void quit(Answer reply) override;
    void set(const QString& path, Answer reply) override;
    void status(Answer reply) override;

private:
    void step(Scheduler::Step step, Answer reply);
    void await(quint64 wallpaper, const QString& note, Answer reply);
    void wallpaperApplied(const Wallpaper::Outcome& outcome);

    struct Waiting {
        quint64 wallpaper;
        QString note;
        Answer reply;
    };
    MainForm& m_form;
    QList<Waiting> m_waiting;
};
