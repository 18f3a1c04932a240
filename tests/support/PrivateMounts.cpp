/*
 * Makes filesystem failures in a folder through Linux mount calls: a read-only bind mount over the
 * folder, or a tmpfs of a set size that a filler file then fills. Each function that mounts first
 * checks the TAPESTREL_IN_MOUNTNS environment variable and refuses with a reason when it is unset.
 * A failing system call puts the call's name and strerror(errno) into `why` and returns false.
 * Mounting and filling are separate steps so files can go in between, and unmount detaches either
 * kind of mount.
 */
#include "PrivateMounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/mount.h>

namespace PrivateMounts {

namespace {

bool fail(QString* why, const char* what)
{
    *why = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

bool inPrivateNamespace(QString* why)
{
    if (qEnvironmentVariableIsSet("TAPESTREL_IN_MOUNTNS"))
        return true;
    *why = QStringLiteral("the test does not run in a private mount namespace (isolate.sh --mountns)");
    return false;
}

} // namespace

bool bindReadOnly(const QString& folder, QString* why)
{
    if (!inPrivateNamespace(why))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    // The folder is bound onto itself. Linux ignores MS_RDONLY when a bind is first made, which is
    // why a second call remounts the bind read-only.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return fail(why, "bind mount");
    if (::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return fail(why, "read-only remount");
    return true;
}

bool emptyTmpfs(const QString& folder, qint64 bytes, QString* why)
{
    if (!inPrivateNamespace(why))
        return false;
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tapestrel-test", path.constData(), "tmpfs", 0, options.constData()) != 0)
        return fail(why, "tmpfs mount");
    return true;
}

bool fill(const QString& folder, QString* why)
{
    QFile filler(folder + QStringLiteral("/.filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(why, "filler");
    const QByteArray block(64 * 1024, '\0');
    // Opened in append mode, so an existing .filler grows. The file is written in 64 KiB blocks
    // until a write or flush falls short, then byte by byte. The function returns true once the
    // file opened, whatever the loops reached.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // A few bytes may still fit in a partly used page; take those too.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
    return true;
}

bool fullTmpfs(const QString& folder, qint64 bytes, QString* why)
{
    return emptyTmpfs(folder, bytes, why) && fill(folder, why);
}

bool unmount(const QString& folder, QString* why)
{
    // MNT_DETACH takes the mount away at once, even while files in it are still open.
    if (::umount2(QFile::encodeName(folder).constData(), MNT_DETACH) != 0)
        return fail(why, "unmount");
    return true;
}

} // namespace PrivateMounts
