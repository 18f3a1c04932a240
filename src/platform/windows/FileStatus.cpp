#include "platform/FileStatus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <windows.h>

namespace FileStatus {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("FileStatus", text); }

const wchar_t* native(const QString& path) { return reinterpret_cast<const wchar_t*>(path.utf16()); }

} // namespace

bool ownFolder(const QString&) { return true; }

// As the folder lists it: a link or junction is not followed. Other reparse points (OneDrive's files kept online,
// deduplicated files) are plain files to every program, and so to this one.
Kind kindOf(const QString& path)
{
    const QString nativePath = QDir::toNativeSeparators(path);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(native(nativePath), &found);
    if (search == INVALID_HANDLE_VALUE)
        return Kind::Missing;
    FindClose(search);
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(found.dwReserved0))
        return Kind::Link;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Kind::Folder;
    return found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE ? Kind::Special : Kind::PlainFile;
}

QString notPlainFile(Kind kind)
{
    switch (kind) {
    case Kind::Link:
        return tr("it is a symbolic link or a junction, not a plain file");
    case Kind::Folder:
        return tr("it is a folder, not a plain file");
    case Kind::Missing:
    case Kind::PlainFile:
    case Kind::Special:
        break;
    }
    return tr("it is a device, not a plain file");
}

bool openPlainFile(QFile& file, const QString& path, QString* error)
{
    // What the folder's listing cannot tell (no access to the folder) the open tells.
    const Kind kind = kindOf(path);
    if (kind != Kind::Missing && kind != Kind::PlainFile) {
        *error = notPlainFile(kind);
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool hardLink(const QString& existing, const QString& link)
{
    return CreateHardLinkW(native(QDir::toNativeSeparators(link)), native(QDir::toNativeSeparators(existing)),
                           nullptr);
}

} // namespace FileStatus
