/*
 * Records every message box and file request, then answers from the test's queues: an Ok-only box
 * returns Ok, other boxes take the next queued answer or No, and file dialogs take the next queued
 * path or nullopt.
 */
#include "ScriptedDialogs.h"

#include <QCursor>
#include <QGuiApplication>

Dialogs::Answer ScriptedDialogs::message(QWidget*, const QString& text, const QString& title, Icon icon,
                                         Buttons buttons)
{
    std::optional<Qt::CursorShape> cursor;
    // A GUI-less test has no QGuiApplication to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::overrideCursor())
        cursor = QGuiApplication::overrideCursor()->shape();
    shown.append(Shown{text, title, icon, buttons, cursor});
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answers.isEmpty() ? Answer::No : answers.dequeue();
}

std::optional<QString> ScriptedDialogs::openFile(QWidget*, const QString& title, const QStringList& filters)
{
    fileRequests.append(FileRequest{title, filters});
    return files.isEmpty() ? std::nullopt : files.dequeue();
}
