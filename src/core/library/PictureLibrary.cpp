#include "core/library/PictureLibrary.h"

#include "core/library/LibraryCopy.h"
#include "platform/FolderListing.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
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

bool listable(const QString& name)
{
    return std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

std::optional<QStringList> listFolder(const QString& folder, int* skipped)
{
    std::optional<FolderListing::PlainFiles> files = FolderListing::plainFiles(folder);
    if (!files)
        return std::nullopt;
    QStringList& names = files->names;
    // A copy in progress, or one cut short, is no picture of the library yet.
    names.removeIf([](const QString& name) { return LibraryCopy::isLeftoverName(name); });
    const qsizetype unlistable = names.removeIf([](const QString& name) { return !listable(name); });
    if (skipped)
        *skipped = files->undecodable + int(unlistable);
    sortNames(names);
    return std::move(names);
}

} // namespace PictureLibrary
