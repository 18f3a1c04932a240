#include "platform/FolderListing.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#else
#include <filesystem>
#include <system_error>
#endif

namespace FolderListing {

std::optional<QStringList> plainFiles(const QString& folder)
{
    QStringList names;
#ifdef Q_OS_UNIX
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
        if (regular)
            names.append(QFile::decodeName(entry->d_name));
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
#else
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder.toStdWString(), error);
    if (error)
        return std::nullopt;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const QString name = QString::fromStdWString(it->path().filename().wstring());
        // Hiding is an attribute here; a name with a leading dot is an ordinary name.
        if (QFileInfo(QString::fromStdWString(it->path().wstring())).isHidden())
            continue;
        names.append(name);
    }
#endif
    return names;
}

} // namespace FolderListing
