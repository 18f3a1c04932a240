#include "platform/InstanceSocket.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace InstanceSocket {

QString loginRuntimeFolder(const QString& environment, const QString& sessionFolder)
{
    if (!environment.isEmpty())
        return environment;
    // cron and some login scripts run without $XDG_RUNTIME_DIR, yet the desktop session's program listens in the
    // folder the login manager made: without it a request would not find the program and start a second one.
    struct stat st {};
    if (!sessionFolder.isEmpty() && ::stat(QFile::encodeName(sessionFolder).constData(), &st) == 0 &&
        S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700)
        return sessionFolder;
    return {};
}

// $XDG_RUNTIME_DIR: the user's own, and emptied at log-out, so no socket outlives the session.
QString runtimeFolder()
{
    const QString chosen = loginRuntimeFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                              QStringLiteral("/run/user/%1").arg(::getuid()));
    return chosen.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : chosen;
}

QString folderKey(const QString& folder) { return folder; }

} // namespace InstanceSocket
