#include "platform/InstalledProgram.h"

#include <QSettings>

namespace InstalledProgram {

// The installer records where it put the program, wherever the administrator chose.
QString folder()
{
    return QSettings(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tapestrel"),
                     QSettings::Registry64Format)
        .value(QStringLiteral("InstallLocation"))
        .toString();
}

} // namespace InstalledProgram
