#include "platform/WholeFile.h"

#include "platform/FileStatus.h"
#include "platform/FileSync.h"
#include "platform/NewFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <filesystem>

namespace WholeFile {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WholeFile", text); }

std::filesystem::path nativePath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// The system's own words, as Qt gives them elsewhere in the program's messages: Windows' for its error codes; errno's
// through Qt on the other systems (where the two categories share errno's numbers), the C library's on Windows.
QString reason(const std::error_code& error)
{
#ifdef Q_OS_WIN
    if (error.category() != std::system_category())
        return QString::fromLocal8Bit(error.message().c_str());
#endif
    return qt_error_string(error.value());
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
    const QFileInfo file(path);
    return file.absolutePath() + QStringLiteral("/.") + file.fileName() +
           QStringLiteral(".%1.tmp").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

} // namespace

bool replace(const QString& path, const QByteArray& content, QString* error)
{
    // A link is never followed: whoever put it there would have the file overwrite what it leads to. (Should one
    // appear after this look, the rename below replaces the link itself.)
    const FileStatus::Kind kind = FileStatus::kindOf(path);
    if (kind != FileStatus::Kind::Missing && kind != FileStatus::Kind::PlainFile) {
        *error = FileStatus::notPlainFile(kind);
        return false;
    }

    // A file the user made read-only is kept as it is, as a rewrite in place would find it. (The rename below would
    // pass by the mark where the folder may be written.)
    if (kind == FileStatus::Kind::PlainFile && !QFileInfo(path).isWritable()) {
        // Opened for writing, appending nothing, it tells the system's own reason (a read-only mark or file system).
        QFile file(path);
        *error = file.open(QIODevice::WriteOnly | QIODevice::Append)
                     ? reason(std::make_error_code(std::errc::permission_denied))
                     : file.errorString();
        return false;
    }

    NewFile file;
    std::filesystem::path temporary;
    std::error_code failed = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < 8 && failed == std::errc::file_exists; ++attempt) {
        temporary = nativePath(temporaryName(path));
        // A new file is made as any new file is; one that replaces a file keeps that file's permissions, as a
        // rewrite in place would.
        failed = file.create(temporary, 0666);
    }
    if (failed) {
        *error = reason(failed);
        return false;
    }
    if (kind == FileStatus::Kind::PlainFile)
        failed = file.setPermissions(permissionsOf(path));
    // Every byte is on the disk before the new file takes the name: a disk that fills up, or refuses to write,
    // leaves the old file in place.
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
        *error = tr("the new file is in place, but its folder cannot be written out to the disk: %1")
                     .arg(reason(flushed));
        return false;
    }
    return true;
}

} // namespace WholeFile
