#include "library/PictureLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#else
#include <filesystem>
#endif
#include <system_error>
#include <utility>
#include <vector>

namespace PictureLibrary {

void sortNames(QStringList& names)
{
    // Fold each name once rather than at every comparison: it sorts a library of thousands several times faster.
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString& name : names)
        keyed.emplace_back(name.toCaseFolded(), std::move(name));
    std::sort(keyed.begin(), keyed.end()); // names that differ only in case keep a stable order
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].second);
}

bool holds(const QString& folder, const QString& name)
{
    return !name.isEmpty() && QFileInfo(folder + u'/' + name).isFile();
}

QStringList follow(const QStringList& shown, const QStringList& before, const QStringList& now)
{
    const QSet<QString> onList(shown.cbegin(), shown.cend());
    const QSet<QString> known(before.cbegin(), before.cend());
    QStringList names;
    names.reserve(now.size());
    // `now` is in the list's order, so the result is too.
    for (const QString& name : now) {
        if (onList.contains(name) || !known.contains(name))
            names.append(name);
    }
    return names;
}

std::optional<QStringList> listFolder(const QString& folder)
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
        if (name.startsWith(u'.') || QFileInfo(QString::fromStdWString(it->path().wstring())).isHidden())
            continue;
        names.append(name);
    }
#endif
    sortNames(names);
    return names;
}

} // namespace PictureLibrary
