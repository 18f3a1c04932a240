/*
 * Implements the Dialogs interface with Qt's standard message box and file dialog.
 */
#pragma once

#include "platform/Dialogs.h"

class QtDialogs final : public Dialogs {
public:
    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon, Buttons buttons) override;
    std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& filters) override;
};
