/*
 * There is no Windows folder on POSIX systems, so the result is empty.
 */
#include "platform/WindowsDirectory.h"

QString windowsDirectory() { return QString(); }
