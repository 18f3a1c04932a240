#pragma once

#include <QByteArray>
#include <QString>

// A small file the program rewrites whole (the picture list, the settings), replaced as one step: the new content
// is written to a new file beside it, flushed to the disk and renamed over it only when whole, so a failed write (a
// full disk, a read-only folder) leaves the previous file whole. Only a plain file is ever replaced: a link, a named
// pipe or a device in its place is an error and is left as it is, and the new file keeps the old one's permissions.
namespace WholeFile {

bool replace(const QString& path, const QByteArray& content, QString* error);

} // namespace WholeFile
