#include "library/PictureLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace PictureLibrary {

void sortNames(QStringList& names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b; // names that differ only in case keep a stable order
    });
}

std::optional<QStringList> listFolder(const QString& folder)
{
    // std::filesystem reads the directory without a stat per entry where the system reports the file type,
    // several times faster than QDir on a library of thousands of pictures.
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(QFile::encodeName(folder).toStdString(), error);
    if (error)
        return std::nullopt;
    QStringList names;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return std::nullopt;
        const fs::directory_entry& entry = *it;
        std::error_code typeError;
        if (!entry.is_regular_file(typeError))
            continue;
#ifdef Q_OS_WIN
        const QString name = QString::fromStdWString(entry.path().filename().wstring());
        if (QFileInfo(entry.path()).isHidden())
            continue;
#else
        const QString name = QFile::decodeName(QByteArray::fromStdString(entry.path().filename().string()));
        if (name.startsWith(u'.'))
            continue;
#endif
        names.append(name);
    }
    sortNames(names);
    return names;
}

} // namespace PictureLibrary
