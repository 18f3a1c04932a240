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

bool setHidden(const QString& path, bool hidden)
{
    const auto* name = reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16());
    const DWORD attributes = GetFileAttributesW(name);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const DWORD wanted = hidden ? attributes | FILE_ATTRIBUTE_HIDDEN : attributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN);
    return wanted == attributes || SetFileAttributesW(name, wanted);
}

} // namespace FileStatus
