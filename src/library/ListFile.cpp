#include "library/ListFile.h"

#include "platform/FileStatus.h"
#include "platform/FileSync.h"
#include "platform/NewFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace ListFile {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ListFile", text); }

std::filesystem::path nativePath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// The system's own words: Windows' for its error codes, the C library's for errno.
QString reason(const std::error_code& error)
{
    return error.category() == std::system_category() ? qt_error_string(error.value())
                                                      : QString::fromLocal8Bit(error.message().c_str());
}

// The permissions of the file at `path` as POSIX bits.
unsigned permissionsOf(const QString& path)
{
    const auto permissions = unsigned(QFileInfo(path).permissions());
    // Qt keeps the owner's bits at 0x1000-0x4000, the group's at 0x10-0x40 and the others' at 0x1-0x4.
    return (permissions >> 12 & 7) << 6 | (permissions >> 4 & 7) << 3 | (permissions & 7);
}

QString temporaryName(const QString& path)
{
    const QFileInfo list(path);
    return list.absolutePath() + QStringLiteral("/.") + list.fileName() +
           QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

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
    // A link is never followed: whoever put it there would have the list overwrite what it leads to. (Should one
    // appear after this look, the rename below replaces the link itself.)
    const FileStatus::Kind kind = FileStatus::kindOf(path);
    if (kind != FileStatus::Kind::Missing && kind != FileStatus::Kind::PlainFile) {
        *error = FileStatus::notPlainFile(kind);
        return false;
    }

    NewFile file;
    std::filesystem::path temporary;
    std::error_code failed = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < 8 && failed == std::errc::file_exists; ++attempt) {
        temporary = nativePath(temporaryName(path));
        // A new list is made as any new file is; one that replaces a list keeps that list's permissions, as a
        // rewrite in place would.
        failed = file.create(temporary, 0666);
    }
    if (failed) {
        *error = reason(failed);
        return false;
    }
    if (kind == FileStatus::Kind::PlainFile)
        failed = file.setPermissions(permissionsOf(path));
    // Every byte is on the disk before the new list takes the name: a disk that fills up, or refuses to write,
    // leaves the old list in place.
    const QByteArray content = bytes(names);
    if (!failed)
        failed = file.writeAt(0, content.constData(), std::size_t(content.size()));
    if (!failed)
        failed = file.flush();
    const std::error_code closed = file.close();
    if (!failed)
        failed = closed;
    if (!failed)
        failed = FileSync::replace(temporary, nativePath(path));
    if (failed) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        *error = reason(failed);
        return false;
    }
    if (const std::error_code flushed = FileSync::flushFolder(nativePath(QFileInfo(path).absolutePath()))) {
        *error = tr("the new list is in place, but its folder cannot be written out to the disk: %1")
                     .arg(reason(flushed));
        return false;
    }
    return true;
}

} // namespace ListFile
