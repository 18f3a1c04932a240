#include "platform/Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool ownedByUser(const QString& folder)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    return ::stat(QFile::encodeName(folder).constData(), &st) == 0 && st.st_uid == ::geteuid();
#else
    Q_UNUSED(folder);
    return true; // Windows denies writing where the user may not, which the write test below finds.
#endif
}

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
    const bool besideProgram = !installed && ownedByUser(program) && canCreateFilesIn(program);
    const QString userData = QDir::cleanPath(userDataFolder);
    return Folders{program, besideProgram ? program : userData, userData};
}

Folders Folders::forRunningProgram()
{
#if defined(Q_OS_WIN)
    // The installer records where it put the program, wherever the administrator chose.
    const QString installedBin =
        QSettings(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tapestrel"),
                  QSettings::Registry64Format)
            .value(QStringLiteral("InstallLocation"))
            .toString();
#elif defined(TAPESTREL_INSTALLED_BINDIR)
    const QString installedBin = QStringLiteral(TAPESTREL_INSTALLED_BINDIR);
#else
    const QString installedBin;
#endif
    Folders folders = forProgramIn(QCoreApplication::applicationDirPath(),
                                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), installedBin);
    // A roaming Windows profile would carry a screen-sized bitmap across the network at every log-on; elsewhere
    // both are the same folder.
    folders.userData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    return folders;
}
