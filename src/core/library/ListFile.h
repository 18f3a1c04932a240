#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "wallppr.txt": the library's picture names, one a line, each ended by CR LF, in the system's 8-bit encoding.
// Only a plain file is ever read or written as the list: a link, a named pipe or a device in its place is an error,
// and is left as it is.
namespace ListFile {

// True when the file at `inFileSpec` is a plain file that can be opened for reading.
bool IsFileThere(const QString& inFileSpec);

// The file's exact content for these names (no header, no extra line; nothing at all for no names).
QByteArray bytes(const QStringList& names);

// Creates the file empty, unless something has that name by now: an existing list is never emptied here, and a
// link there is never followed.
bool create(const QString& path, QString* error);

// Reads the file through once, as start-up does; the lines are not kept.
bool readThrough(const QString& path, QString* error);

// Replaces the file's content as one step: the new list is written to a new file beside it, flushed to the disk
// and renamed over it only when whole, so a failed write (a full disk) leaves the previous list whole.
bool write(const QString& path, const QStringList& names, QString* error);

} // namespace ListFile
