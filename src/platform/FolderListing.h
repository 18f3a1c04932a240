#pragma once

#include <QStringList>

#include <optional>

namespace FolderListing {

struct PlainFiles {
    QStringList names;
    // Files left out because their names do not survive the trip through the system's file-name encoding (bytes
    // that are no UTF-8 on Linux): shown, such a name could stand for more than one file, or for none.
    int undecodable = 0;
};

// The names of the plain files in `folder` (links followed), hidden ones left out (a leading dot on Linux and macOS,
// the hidden attribute on Windows), in no particular order; nothing when the folder cannot be read.
std::optional<PlainFiles> plainFiles(const QString& folder);

// Whether the system's file managers hide names that start with a dot (on Windows hiding is an attribute instead).
#ifdef Q_OS_WIN
inline constexpr bool dotNamesHidden = false;
#else
inline constexpr bool dotNamesHidden = true;
#endif

} // namespace FolderListing
