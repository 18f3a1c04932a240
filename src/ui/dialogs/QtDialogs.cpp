#include "ui/dialogs/QtDialogs.h"

#include <QAccessible>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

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
    case Dialogs::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Window managers hand the focus back to the window a box came from only where they would have picked it anyway:
// openbox never falls back to a tool window such as the timer settings or About, and with the main window hidden
// for them nothing else is there to take it, so the keyboard would be lost until a click. Asked for it plainly,
// every window system gives it back.
void giveFocusBack(const QPointer<QWidget>& parent)
{
    if (!parent)
        return;
    QWidget* window = parent->window();
    if (window->isVisible() && !window->isMinimized())
        window->activateWindow();
}

} // namespace

Dialogs::Answer QtDialogs::message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                                   Buttons buttons)
{
    QMessageBox box(toQt(icon), title, text,
                    buttons == Buttons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    if (buttons == Buttons::YesNo)
        box.setDefaultButton(QMessageBox::Yes);
    const QPointer<QWidget> opener(parent);
    const int answer = box.exec();
    giveFocusBack(opener);
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

std::optional<QString> QtDialogs::openFile(QWidget* parent, const QString& title, const QStringList& filters)
{
    QFileDialog dialog(parent, title);
    dialog.setAccessibleName(title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Patterns match case-sensitively where the file system does, and cameras name their pictures IMG_0001.JPG:
    // each pattern is offered in upper case too, and the dialog shows only the filters' descriptions.
    QStringList anyCase;
    for (const QString& filter : filters) {
        const qsizetype open = filter.lastIndexOf(u'(');
        if (open < 0 || !filter.endsWith(u')')) {
            anyCase << filter;
            continue;
        }
        QStringList patterns = filter.mid(open + 1).chopped(1).split(u' ', Qt::SkipEmptyParts);
        for (const QString& pattern : QStringList(patterns)) {
            if (!patterns.contains(pattern.toUpper()))
                patterns << pattern.toUpper();
        }
        anyCase << filter.left(open) + u'(' + patterns.join(u' ') + u')';
    }
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(anyCase);
    if (!anyCase.isEmpty())
        dialog.selectNameFilter(anyCase.first());
    const QPointer<QWidget> opener(parent);
    const int answer = dialog.exec();
    giveFocusBack(opener);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}
