#pragma once

#include "platform/Dialogs.h"

#include <QList>
#include <QQueue>

// Answers the program's dialogs from a queue the test fills, and records what was shown.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString text;
        QString title;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        std::optional<Qt::CursorShape> overrideCursor; // the application-wide pointer while the box was up
    };
    struct FileRequest {
        QString title;
        QStringList filters;
    };

    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& filters) override;

    // Answers for Yes/No questions, used in order; a question with none queued fails the test's expectations
    // by answering No and being recorded like any other.
    QQueue<Answer> answers;
    // Paths for the file-open dialog in order; std::nullopt stands for Cancel.
    QQueue<std::optional<QString>> files;

    QList<Shown> shown;
    QList<FileRequest> fileRequests;
};
