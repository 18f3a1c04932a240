#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// "wallppr.txt": the library's picture names, one a line, each ended by CR LF, in the system's 8-bit encoding.
namespace ListFile {

// True when the file at `inFileSpec` exists and can be opened for reading.
bool IsFileThere(const QString& inFileSpec);

// The file's exact content for these names (no header, no extra line; nothing at all for no names).
QByteArray bytes(const QStringList& names);

// Creates the file empty, unless it exists by now: an existing list is never emptied here.
bool create(const QString& path, QString* error);

// Reads the file through once, as start-up does; the lines are not kept.
bool readThrough(const QString& path, QString* error);

// Replaces the file's content as one step: a failed write leaves the previous list whole.
bool write(const QString& path, const QStringList& names, QString* error);

} // namespace ListFile
