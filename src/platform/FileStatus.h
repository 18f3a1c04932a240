#pragma once

#include <QString>

class QFile;

// What each system's file system tells of a file beyond what Qt asks.
namespace FileStatus {

// Whether the folder at `path` is the current user's alone: the user owns it, others may not write in it, nor may
// its group unless that is the user's private group, and it is not sticky (a folder such as /tmp, shared by all).
// Anyone else who can change its entries can swap a file of the user's for a link to any other file. Windows
// decides writing by access lists, not by the owner: there it is always true, and trying to write decides.
bool ownFolder(const QString& path);

// What is at `path` itself: a link is not followed.
enum class Kind {
    Missing, // nothing there, or nothing the user may see: opening it will tell why
    PlainFile,
    Link, // a symbolic link (on Windows a symbolic link or a junction), whatever it leads to
    Folder,
    Special, // a named pipe, a device, a socket; or whatever the system would not tell
};
Kind kindOf(const QString& path);
// Why what is at a path of that kind is not a plain file, in words for the user ("it is a folder, not a plain file").
QString notPlainFile(Kind kind);

// Opens `path` for reading when it is a plain file itself: not a link, a pipe, a device or a folder, and without
// ever waiting on one (a named pipe would block the open until someone writes to it). False with the reason, in
// words for the user, otherwise.
bool openPlainFile(QFile& file, const QString& path, QString* error);

// Gives the file `existing` the second name `link` (a hard link): no copy, whatever the file's size. False where
// the file system has no such links or the name is taken.
bool hardLink(const QString& existing, const QString& link);

} // namespace FileStatus
