#include "platform/posix/AutostartFile.h"

#include "platform/FileSync.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Autostart", text); }

// Entries are a few hundred bytes; whatever is far longer is no entry of ours, and is not read whole.
constexpr qint64 longestEntry = 64 * 1024;

// Whoever installed or unpacked it, the program's file keeps its name.
bool namesTapestrel(const QString& program) { return QFileInfo(program).fileName() == QLatin1String("tapestrel"); }

} // namespace

AutostartFile::AutostartFile(QString path) : m_path(std::move(path)) {}

bool AutostartFile::Found::ours() const { return reading && namesTapestrel(reading->program); }

AutostartFile::Found AutostartFile::look() const
{
    Found found;
    found.kind = FileStatus::kindOf(m_path);
    QFile file;
    if (found.kind == FileStatus::Kind::PlainFile) {
        if (!FileStatus::openPlainFile(file, m_path, &found.unreadable))
            return found;
    } else if (found.kind == FileStatus::Kind::Link && QFileInfo(m_path).isFile()) {
        // Not ours to write, but the session follows it: whether it starts a Tapestrel is read through it.
        file.setFileName(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.unreadable = file.errorString();
            return found;
        }
    } else {
        return found;
    }
    const QByteArray entry = file.read(longestEntry + 1);
    if (file.error() != QFileDevice::NoError)
        found.unreadable = file.errorString();
    else if (entry.size() > longestEntry)
        found.unreadable = tr("it is longer than %1 bytes").arg(longestEntry);
    else
        found.reading = read(entry);
    return found;
}

bool AutostartFile::isOn() const
{
    const Found found = look();
    return found.ours() && found.reading->enabled;
}

bool AutostartFile::turnOn(const QString& programPath, QString* problem)
{
    const Found found = look();
    const QString where = QDir::toNativeSeparators(m_path);
    if (found.kind == FileStatus::Kind::PlainFile && !found.ours()) {
        // Whatever cannot be read may be another program's all the same.
        *problem = found.unreadable.isEmpty()
                       ? tr("%1 starts another program, and was left as it is").arg(where)
                       : tr("%1 cannot be read (%2), and was left as it is").arg(where, found.unreadable);
        return false;
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *problem = tr("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QString error;
    if (!WholeFile::replace(m_path, entryFor(programPath), &error)) {
        *problem = tr("%1 cannot be written: %2").arg(where, error);
        return false;
    }
    return true;
}

bool AutostartFile::turnOff(QString* problem)
{
    const Found found = look();
    if (!found.ours())
        return true;
    const QString where = QDir::toNativeSeparators(m_path);
    if (found.kind != FileStatus::Kind::PlainFile) {
        // A link to an entry that starts Tapestrel: Tapestrel never writes one, so it is the user's to remove.
        if (!found.reading->enabled)
            return true;
        *problem =
            tr("%1 starts Tapestrel, but %2; it was left as it is").arg(where, FileStatus::notPlainFile(found.kind));
        return false;
    }
    QFile file(m_path);
    if (!file.remove()) {
        *problem = tr("%1 cannot be removed: %2").arg(where, file.errorString());
        return false;
    }
    // Gone for good: a crash now must not bring the entry back.
    static_cast<void>(FileSync::flushFolder(QFile::encodeName(QFileInfo(m_path).absolutePath()).toStdString()));
    return true;
}
