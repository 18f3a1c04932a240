#include "platform/Folders.h"

#include "platform/FileStatus.h"
#include "platform/InstalledProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Asking for permission bits is not enough (root, read-only mounts, ACLs): try it.
bool canCreateFilesIn(const QString& folder)
{
    QTemporaryFile probe(folder + QStringLiteral("/.tapestrel-probe-XXXXXX"));
    return probe.open();
}

} // namespace

Folders Folders::forProgramIn(const QString& programFolder, const QString& userDataFolder,
                              const QString& installedBinFolder)
{
    const QString program = QDir::cleanPath(programFolder);
    const bool installed = !installedBinFolder.isEmpty() &&
                           QFileInfo(program).canonicalFilePath() == QFileInfo(installedBinFolder).canonicalFilePath();
    const bool besideProgram = !installed && FileStatus::ownFolder(program) && canCreateFilesIn(program);
    const QString userData = QDir::cleanPath(userDataFolder);
    return Folders{program, besideProgram ? program : userData, userData};
}

Folders Folders::forRunningProgram()
{
    Folders folders = forProgramIn(QCoreApplication::applicationDirPath(),
                                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                   InstalledProgram::folder());
    // A roaming Windows profile would carry a screen-sized bitmap across the network at every log-on; elsewhere
    // both are the same folder.
    folders.userData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    return folders;
}
