#pragma once

#include "core/app/Outcome.h"

#include <QString>

class Autostart;

// Starting with the user's session, as the Preferences window and `tapestrel --autostart on|off` turn it on and
// off: the session then starts this program, the one running now, straight into the notification area. Off until
// the user turns it on.
class SessionStart {
public:
    // `programPath` is this program's file, wherever it was installed or unpacked.
    SessionStart(Autostart& autostart, QString programPath);

    bool isOn() const;
    // On names this program, replacing an entry of an earlier Tapestrel elsewhere; off removes the entry.
    Outcome turnOn();
    Outcome turnOff();
    Outcome set(bool on) { return on ? turnOn() : turnOff(); }
    // Where the system keeps the entry (a file, a registry value), for the user to find it.
    QString where() const;
    // The choice in words, as the preferences window offers it.
    QString choiceText() const;

private:
    Autostart& m_autostart;
    QString m_programPath;
};
