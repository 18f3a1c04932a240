#pragma once

#include <QStringList>

#include <optional>

// The library folder's picture files as the list shows them: plain files only, hidden ones left out,
// sorted by name ignoring case.
namespace PictureLibrary {

// The names in `folder`, or nothing when the folder cannot be read.
std::optional<QStringList> listFolder(const QString& folder);

// Sorts names the way the list shows them.
void sortNames(QStringList& names);

} // namespace PictureLibrary
