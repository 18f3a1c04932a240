#include "core/library/ListFile.h"

#include "platform/FileStatus.h"
#include "platform/WholeFile.h"

#include <QFile>

namespace ListFile {

bool IsFileThere(const QString& inFileSpec)
{
    QFile file;
    QString error;
    return FileStatus::openPlainFile(file, inFileSpec, &error);
}

QByteArray bytes(const QStringList& names)
{
    QByteArray out;
    for (const QString& name : names) {
        out += name.toLocal8Bit();
        out += "\r\n";
    }
    return out;
}

bool create(const QString& path, QString* error)
{
    QFile file(path);
    // NewOnly opens nothing that is there, a link included: a list that appeared since the check keeps its
    // content, and whatever else appeared is for the reading to refuse.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        FileStatus::kindOf(path) != FileStatus::Kind::Missing)
        return true;
    *error = file.errorString();
    return false;
}

bool readThrough(const QString& path, QString* error)
{
    QFile file;
    if (!FileStatus::openPlainFile(file, path, error))
        return false;
    // Read to its end in large blocks: a library of thousands has as many lines, and this is on the way to the
    // first frame.
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0) {
            *error = file.errorString();
            return false;
        }
        if (got == 0)
            return true;
    }
}

bool write(const QString& path, const QStringList& names, QString* error)
{
    if (path.isEmpty()) {
        *error = QStringLiteral("no list file was opened at start");
        return false;
    }
    return WholeFile::replace(path, bytes(names), error);
}

} // namespace ListFile
