#pragma once

#include <QStringList>

#include <optional>

// The library folder's picture files as the list shows them: plain files only, hidden ones and the temporary
// files of copies into it left out, sorted by name ignoring case.
namespace PictureLibrary {

// The names in `folder`, or nothing when the folder cannot be read.
std::optional<QStringList> listFolder(const QString& folder);

// Sorts names the way the list shows them.
void sortNames(QStringList& names);

// Whether `folder` still holds `name` as the list would show it: a plain file, or a link to one.
bool holds(const QString& folder, const QString& name);

// What the list shows once the folder's names went from `before` to `now`: the names shown that are still there,
// and those new to the folder. A name the user took off the list stays off while its file stays.
QStringList follow(const QStringList& shown, const QStringList& before, const QStringList& now);

} // namespace PictureLibrary
