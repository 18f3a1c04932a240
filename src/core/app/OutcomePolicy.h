#pragma once

#include "core/app/Outcome.h"
#include "core/wallpaper/Wallpaper.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>

// Who hears how an action went, and in which words: decided here, by who asked for it.
// - The windows: every message, in a box.
// - The command line's caller: one reply, once the wallpaper request its action started has run (or was replaced
//   by a later one, whose outcome is then its own). Nothing of it reaches the windows.
// - The program on its own (the scheduled changes): as the windows, but a failure that goes on is told once while it
//   lasts, not at every change.
// A desktop that cannot be served this run (no service, no tool) is told to the windows and the program once a run,
// and to every caller.
class OutcomePolicy final : public QObject {
    Q_OBJECT
public:
    enum class Asker { Window, Caller, Program };
    using Answer = std::function<void(const Outcome&)>;

    explicit OutcomePolicy(QObject* parent = nullptr);

    // `outcome`, of an action `asker` asked for, reaches them: the windows and the program through told() (its
    // messages now, its wallpaper's when that has run); a caller through `answer`, once, when it is complete.
    void deliver(Asker asker, const Outcome& outcome, const Answer& answer = {});
    // A wallpaper request has run: whoever waits for it, or for one it replaced, hears how it went.
    void wallpaperFinished(const Wallpaper::Done& done);

signals:
    // For the user to read now.
    void told(const Message& message);

private:
    struct Waiting {
        Asker asker;
        Outcome outcome;
        Answer answer;
    };
    QList<Message> wallpaperMessages(Asker asker, const Wallpaper::Done& done);
    void answerCaller(const Waiting& waiting, const Wallpaper::Done& done);

    QList<Waiting> m_waiting;
    bool m_unservedTold = false;       // a desktop that cannot be served this run was told
    QSet<QString> m_toldWhileLasting;  // failures of the scheduled changes told since the last success
};
