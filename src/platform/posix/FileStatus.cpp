#include "platform/FileStatus.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace FileStatus {

bool ownedByCurrentUser(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_uid == ::geteuid();
}

bool hardLink(const QString& existing, const QString& link)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace FileStatus
