#include "core/library/LibraryNames.h"

#include "core/library/PictureLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace LibraryNames {

namespace {

QString swapCase(const QString& text)
{
    QString swapped = text;
    for (QChar& c : swapped)
        c = c.isUpper() ? c.toLower() : c.toUpper();
    return swapped;
}

} // namespace

QString StripPath(const QString& text)
{
    // QDir::separator() is "\" on Windows, where "/" separates as well.
    const qsizetype last = std::max(text.lastIndexOf(u'/'), text.lastIndexOf(QDir::separator()));
    return last < 0 ? text : text.mid(last + 1);
}

bool ImageExists(const QString& path)
{
    // Opening for reading would call an unreadable file absent and let a copy replace it.
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool ignoresCase(const QString& folder, const QStringList& names)
{
    for (const QString& name : names) {
        const QString swapped = swapCase(name);
        if (swapped == name)
            continue;
        // Both spellings side by side can only happen where case matters.
        if (names.contains(swapped))
            return false;
        return ImageExists(folder + u'/' + swapped);
    }
    return false;
}

bool sameIgnoringCase(const QString& a, const QString& b)
{
    // Qt folds the case of every script here, not ASCII alone.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool nameTaken(const QString& libraryFolder, const QString& name)
{
    if (ImageExists(libraryFolder + u'/' + name))
        return true;
    // The file system found no such entry; where it ignores case its own folding may cover fewer letters than
    // other systems reading the same disk, so compare against the entries as well.
    const std::optional<QStringList> names = PictureLibrary::listFolder(libraryFolder);
    if (!names || !ignoresCase(libraryFolder, *names))
        return false;
    return std::any_of(names->cbegin(), names->cend(),
                       [&name](const QString& entry) { return sameIgnoringCase(entry, name); });
}

} // namespace LibraryNames
