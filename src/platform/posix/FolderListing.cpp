#include "platform/FolderListing.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace FolderListing {

namespace {

// Whether the name's bytes come back unchanged through the system's encoding, so that the name shown opens this
// file and no other. Qt takes names for UTF-8 on these systems; a check of the bytes costs no conversion. (macOS's
// composing of accents in decoding changes no byte its file systems tell apart.)
bool decodable(const char* name)
{
    return QByteArrayView(name, qsizetype(std::strlen(name))).isValidUtf8();
}

} // namespace

std::optional<PlainFiles> plainFiles(const QString& folder)
{
    PlainFiles files;
    // readdir reports each entry's type without a stat per file: several times faster than QDir or
    // std::filesystem on a library of thousands of pictures.
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return std::nullopt;
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue; // hidden files, "." and ".."
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            regular = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (!regular)
            continue;
        if (!decodable(entry->d_name)) {
            ++files.undecodable;
            continue;
        }
        files.names.append(QFile::decodeName(entry->d_name));
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return files;
}

} // namespace FolderListing
