/*
 * Shows modal Qt dialogs for the Dialogs interface. message() turns an icon and a button set into
 * a QMessageBox and its result into an Answer, and openFile() asks for one existing file. Both set
 * accessible names so screen readers announce the title.
 */
#include "platform/QtDialogs.h"

#include <QAccessible>
#include <QFileDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QMessageBox::Information;
    case Dialogs::Icon::Question:
        return QMessageBox::Question;
    case Dialogs::Icon::Warning:
        return QMessageBox::Warning;
    case Dialogs::Icon::Critical:
        return QMessageBox::Critical;
    // None, like any value outside the enum, leaves the switch and gets NoIcon.
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

Dialogs::Answer QtDialogs::message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                   Buttons buttons)
{
    QMessageBox box(toQt(icon), title, text,
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    // Yes is the default, so pressing Enter confirms.
    if (buttons == Buttons::YesNo)
        box.setDefaultButton(QMessageBox::Yes);
    const int answer = box.exec();
    // With only Ok shown, closing the box in any way counts as Ok.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    // Anything but Yes, closing the box included, counts as No.
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title, const QStringList& filters)
{
    QFileDialog dialog(parent, title);
    dialog.setAccessibleName(title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.first());
    // Nothing is returned when the dialog is cancelled or returns no file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
