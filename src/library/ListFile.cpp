#include "library/ListFile.h"

#include <QFile>
#include <QSaveFile>

namespace ListFile {

bool IsFileThere(const QString& inFileSpec)
{
    QFile file(inFileSpec);
    return file.open(QIODevice::ReadOnly);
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
    // Append never truncates, so a list that appeared since the check keeps its content.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    *error = file.errorString();
    return false;
}

bool readThrough(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes(names)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ListFile
