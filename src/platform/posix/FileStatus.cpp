#include "platform/FileStatus.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileStatus {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("FileStatus", text); }

Kind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::PlainFile;
    if (S_ISLNK(mode))
        return Kind::Link;
    return S_ISDIR(mode) ? Kind::Folder : Kind::Special;
}

} // namespace

bool ownFolder(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH | S_ISVTX)) == 0;
}

Kind kindOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return Kind::Missing;
    return kindOfMode(st.st_mode);
}

QString notPlainFile(Kind kind)
{
    switch (kind) {
    case Kind::Link:
        return tr("it is a symbolic link, not a plain file");
    case Kind::Folder:
        return tr("it is a folder, not a plain file");
    case Kind::Missing:
    case Kind::PlainFile:
    case Kind::Special:
        break;
    }
    return tr("it is a named pipe, a device or a socket, not a plain file");
}

bool openPlainFile(QFile& file, const QString& path, QString* error)
{
    // O_NONBLOCK lets a named pipe open at once, so that it can be turned away; O_NOFOLLOW refuses a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        *error = code == ELOOP ? notPlainFile(Kind::Link) : qt_error_string(code);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = S_ISREG(st.st_mode) ? qt_error_string(errno) : notPlainFile(kindOfMode(st.st_mode));
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // From here on the file owns the descriptor.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool hardLink(const QString& existing, const QString& link)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace FileStatus
