#pragma once

#include <QString>

#include <memory>

// Whether the user's session starts Tapestrel when the user logs in, straight into the notification area. Each system
// keeps this in a place of its own: an XDG autostart entry on Linux, the Run key on Windows, a LaunchAgent on
// macOS. Only an entry that starts a Tapestrel is ever replaced or removed; one of another program's under the same
// name is left as it is.
class Autostart {
public:
    virtual ~Autostart() = default;

    // Whether the session starts a Tapestrel: an entry of ours is there and the session has not been told to skip it.
    virtual bool isOn() const = 0;
    // From now on the session starts the program at `programPath` with --tray. An entry of ours that names another
    // program is replaced: the entry follows the program that was turned on last.
    virtual bool turnOn(const QString& programPath, QString* problem) = 0;
    // The entry goes when it is ours; anything else there stays. Nothing there is no failure.
    virtual bool turnOff(QString* problem) = 0;
    // Where the entry is kept, as a message names it: a file, or a registry value.
    virtual QString where() const = 0;
    // The choice as the preferences window offers it, in the words of the system's own settings.
    virtual QString choiceText() const { return QStringLiteral("Start Tapestrel when I log in"); }
};

// The current user's, on this system.
std::unique_ptr<Autostart> makeAutostart();
