#pragma once

#include <QString>

// Where a running Tapestrel listens for later starts of the same library, as each system allows.
namespace InstanceSocket {

// The user's private folder for the socket and its lock file; empty when the system gives none.
QString runtimeFolder();

// The runtime folder `environment` ($XDG_RUNTIME_DIR) names; without one, `sessionFolder` (/run/user/UID) when it
// is the user's private folder; else empty. Linux and macOS.
QString loginRuntimeFolder(const QString& environment, const QString& sessionFolder);

// One text for every way of writing the same folder here: where the file system ignores letter case, so does
// the key. `folder` is already absolute, clean and resolved through links.
QString folderKey(const QString& folder);

} // namespace InstanceSocket
