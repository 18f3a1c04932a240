#pragma once

#include <QString>

// The Windows directory as the system reports it, without a trailing separator unless it is a drive's root;
// empty on systems that have none.
QString windowsDirectory();
