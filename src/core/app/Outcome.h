#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QString>

// Something for the user to read, as a message box shows it.
struct Message {
    QString text;
    QString title = applicationTitle();
    Dialogs::Icon icon = Dialogs::Icon::Warning;
};

// How an action of the core went, whoever asked for it. An action that started a wallpaper request is complete only
// once that request has run: OutcomePolicy waits for it.
struct Outcome {
    bool done = false;
    QList<Message> messages; // what the one who asked is to read, in order
    quint64 wallpaper = 0;   // the wallpaper request the action started; 0 when none
    // The changes could not start because the timer was not chosen; the main window marks its box for it.
    bool timerNotChosen = false;

    explicit operator bool() const { return done; }

    static Outcome success() { return Outcome{true, {}, 0, false}; }
    static Outcome failure(Message message) { return Outcome{false, {std::move(message)}, 0, false}; }
    // The messages' texts as one, for a reply on the command line.
    QString text() const
    {
        QStringList texts;
        for (const Message& message : messages)
            texts << message.text;
        return texts.join(u'\n');
    }
};
