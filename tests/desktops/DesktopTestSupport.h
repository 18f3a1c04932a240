#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QString>

#include <csignal>
#include <sys/types.h>

// What the desktop tests share: the wallpaper bitmap as Tapestrel writes it, and processes they look after.
namespace DesktopTestSupport {

// A one-colour bitmap, written to a temporary name and renamed into place as Tapestrel writes its own.
inline bool writeBitmap(const QString& path, QColor colour)
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(colour);
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           image.save(&file, "BMP") && file.commit();
}

// The process's environment as `NAME=value` entries, empty when it is gone or not ours to read.
inline QByteArrayList environmentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\0') : QByteArrayList{};
}

// True while the process runs (a zombie that nobody reaps has ended).
inline bool isRunning(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const QByteArray state = stat.mid(stat.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
}

// Running processes named `command` whose environment holds `variable` (such as our bus address).
inline QList<qint64> runningWith(const QByteArray& command, const QByteArray& variable)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        if (isPid && comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == command && isRunning(pid) &&
            environmentOf(pid).contains(variable))
            found << pid;
    }
    return found;
}

inline void signal(qint64 pid, int number)
{
    ::kill(pid_t(pid), number);
}

} // namespace DesktopTestSupport
