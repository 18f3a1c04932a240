#include "platform/FileStatus.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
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

// Whether `gid` is the current user's private group, as useradd makes one for each user on Debian, Ubuntu and
// Fedora: the user's primary group, bearing the user's name, with no one else in it. A umask of 002 makes folders
// writable by it, which lets no one else in.
bool userPrivateGroup(gid_t gid)
{
    std::vector<char> userBuffer(16 * 1024);
    passwd user{};
    passwd* userFound = nullptr;
    if (::getpwuid_r(::geteuid(), &user, userBuffer.data(), userBuffer.size(), &userFound) != 0 || !userFound ||
        user.pw_gid != gid)
        return false;
    // A group too large for the buffer is no private one.
    std::vector<char> groupBuffer(64 * 1024);
    group found{};
    group* groupFound = nullptr;
    if (::getgrgid_r(gid, &found, groupBuffer.data(), groupBuffer.size(), &groupFound) != 0 || !groupFound ||
        std::strcmp(found.gr_name, user.pw_name) != 0)
        return false;
    for (char** member = found.gr_mem; *member; ++member) {
        if (std::strcmp(*member, user.pw_name) != 0)
            return false;
    }
    return true;
}

} // namespace

bool ownFolder(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_uid != ::geteuid())
        return false;
    if (st.st_mode & (S_IWOTH | S_ISVTX))
        return false;
    return (st.st_mode & S_IWGRP) == 0 || userPrivateGroup(st.st_gid);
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
        *error = st.st_mode == 0 ? qt_error_string(errno) : notPlainFile(kindOfMode(st.st_mode));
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
