#include "platform/SettingsStorage.h"

#include <QStandardPaths>

// The XDG place for a program's settings: $XDG_CONFIG_HOME, ~/.config when unset.
std::unique_ptr<SettingsStorage> SettingsStorage::userSettings()
{
    return std::make_unique<IniStorage>(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                        QStringLiteral("/tapestrel/tapestrel.ini"));
}
