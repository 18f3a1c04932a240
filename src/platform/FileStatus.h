#pragma once

#include <QString>

// What each system's file system tells of a file beyond what Qt asks.
namespace FileStatus {

// Whether the current user owns `path`. Windows decides writing by access lists, not by the owner: there it is
// always true, and trying to write decides.
bool ownedByCurrentUser(const QString& path);

// Gives the file `existing` the second name `link` (a hard link): no copy, whatever the file's size. False where
// the file system has no such links or the name is taken.
bool hardLink(const QString& existing, const QString& link);

} // namespace FileStatus
