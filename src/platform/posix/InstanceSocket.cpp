#include "platform/InstanceSocket.h"

#include <QStandardPaths>

namespace InstanceSocket {

// $XDG_RUNTIME_DIR: the user's own, and emptied at log-out, so no socket outlives the session.
QString runtimeFolder() { return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation); }

QString folderKey(const QString& folder) { return folder; }

} // namespace InstanceSocket
