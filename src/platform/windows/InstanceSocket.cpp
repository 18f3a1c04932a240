#include "platform/InstanceSocket.h"

#include <QStandardPaths>

namespace InstanceSocket {

// Qt's runtime folder on Windows is the user's home, where a lock file would litter; the user's temporary folder
// is private to the user too. The socket itself is a named pipe, which lives in no folder.
QString runtimeFolder() { return QStandardPaths::writableLocation(QStandardPaths::TempLocation); }

// Windows folders ignore case: "C:\Tapestrel" and "c:\tapestrel" are one library.
QString folderKey(const QString& folder) { return folder.toCaseFolded(); }

} // namespace InstanceSocket
