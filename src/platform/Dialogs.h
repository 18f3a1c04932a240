#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The one way the program shows a message box or the file-open dialog, so tests can answer them.
class Dialogs {
public:
    enum class Icon { None, Information, Question, Warning, Critical };
    enum class Buttons { Ok, YesNo };
    enum class Answer { Ok, Yes, No };

    virtual ~Dialogs() = default;

    virtual Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                           Buttons buttons = Buttons::Ok) = 0;

    // A chosen path, or nothing when the user cancelled. `filters` are Qt name filters, the first selected.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& title, const QStringList& filters) = 0;
};

// The title of every message box that names none of its own.
inline const QString& applicationTitle()
{
    static const QString title = QStringLiteral("Tapestrel");
    return title;
}
