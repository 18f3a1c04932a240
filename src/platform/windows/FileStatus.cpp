#include "platform/FileStatus.h"

#include <QDir>

#include <windows.h>

namespace FileStatus {

bool ownedByCurrentUser(const QString&) { return true; }

bool hardLink(const QString& existing, const QString& link)
{
    return CreateHardLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(link).utf16()),
                           reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(existing).utf16()), nullptr);
}

} // namespace FileStatus
