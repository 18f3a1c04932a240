#pragma once

#include <QString>
#include <QStringList>

// Which names the library already holds, and the name part of a chosen path.
namespace LibraryNames {

// The name after the last separator of this system ("/", and "\" too on Windows); a text without one is a name.
QString StripPath(const QString& text);

// True when anything by that name is there: a file readable or not, a folder, a link that leads nowhere.
bool ImageExists(const QString& path);

// Whether `folder` treats names differing only in letter case as one. Asks the file system itself, using one of
// `names` (the folder's entries); a folder without a name that has letters cannot tell and gets false.
bool ignoresCase(const QString& folder, const QStringList& names);

// Whether two names differ at most in the case of their letters, of any script ("Äpfel.jpg", "äpfel.JPG"), as the
// case-blind file systems of other systems compare names.
bool sameIgnoringCase(const QString& a, const QString& b);

// Whether `name` is taken in `libraryFolder`: an entry of that name exists, or the folder ignores case and an entry
// differs from it only in case.
bool nameTaken(const QString& libraryFolder, const QString& name);

} // namespace LibraryNames
