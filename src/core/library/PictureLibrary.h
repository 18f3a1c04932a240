#pragma once

#include <QStringList>

#include <optional>

// The library folder's picture files as the list shows them: plain files only, hidden ones and the temporary
// files of copies into it left out, sorted by name ignoring case.
namespace PictureLibrary {

// The names in `folder`, or nothing when the folder cannot be read. Names that cannot stand in the list are left
// out, and counted in `skipped` when it is given: those holding a control character (see listable()) and those
// that do not survive the system's file-name encoding, either of which would make an entry name a file other
// than its own.
std::optional<QStringList> listFolder(const QString& folder, int* skipped = nullptr);

// Whether `name` can be an entry: no control character (C0, or DEL), which would break the list file's CR LF lines
// and print as a terminal's commands.
bool listable(const QString& name);

// Sorts names the way the list shows them.
void sortNames(QStringList& names);

// Whether `folder` still holds `name` as the list would show it: a plain file, or a link to one.
bool holds(const QString& folder, const QString& name);

// What the list shows once the folder's names went from `before` to `now`: the names shown that are still there,
// and those new to the folder. A name the user took off the list stays off while its file stays.
QStringList follow(const QStringList& shown, const QStringList& before, const QStringList& now);

} // namespace PictureLibrary
