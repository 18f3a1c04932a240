/*
 * Passes the platform Autostart's state and wording straight through, and turns its success flag
 * and problem text from turning on or off into an Outcome for the caller to show.
 */
#include "core/app/SessionStart.h"

#include "platform/Autostart.h"

#include <QCoreApplication>

namespace {

// SessionStart is not a QObject, so its messages are translated here under its class name.
QString tr(const char* text) { return QCoreApplication::translate("SessionStart", text); }

} // namespace

SessionStart::SessionStart(Autostart& autostart, QString programPath)
    : m_autostart(autostart), m_programPath(std::move(programPath))
{
}

bool SessionStart::isOn() const { return m_autostart.isOn(); }

QString SessionStart::where() const { return m_autostart.where(); }

QString SessionStart::choiceText() const { return m_autostart.choiceText(); }

Outcome SessionStart::turnOn()
{
    QString problem;
    // On failure Autostart leaves its reason in `problem`, which becomes the end of the message.
    if (m_autostart.turnOn(m_programPath, &problem))
        return Outcome::success();
    return Outcome::failure({tr("Starting with the session could not be turned on: %1.").arg(problem)});
}

Outcome SessionStart::turnOff()
{
    QString problem;
    if (m_autostart.turnOff(&problem))
        return Outcome::success();
    return Outcome::failure({tr("Starting with the session could not be turned off: %1.").arg(problem)});
}
