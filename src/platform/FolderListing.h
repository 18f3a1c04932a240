#pragma once

#include <QStringList>

#include <optional>

namespace FolderListing {

// The names of the plain files in `folder` (links followed), hidden ones left out (a leading dot on Linux and macOS,
// the hidden attribute on Windows), in no particular order; nothing when the folder cannot be read.
std::optional<QStringList> plainFiles(const QString& folder);

// Whether the system's file managers hide names that start with a dot (on Windows hiding is an attribute instead).
#ifdef Q_OS_WIN
inline constexpr bool dotNamesHidden = false;
#else
inline constexpr bool dotNamesHidden = true;
#endif

} // namespace FolderListing
