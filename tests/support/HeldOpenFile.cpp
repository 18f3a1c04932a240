#include "HeldOpenFile.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>

HeldOpenFile::HeldOpenFile(const QString& path)
    : m_handle(CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                           GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))
{
}

HeldOpenFile::~HeldOpenFile()
{
    if (isOpen())
        CloseHandle(m_handle);
}

bool HeldOpenFile::isOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
#else
// Elsewhere no program can hold a file so: the tests make such a file only on Windows, but their holders are
// declared (empty) on every system.
HeldOpenFile::HeldOpenFile(const QString&) : m_handle(nullptr) {}

HeldOpenFile::~HeldOpenFile() = default;

bool HeldOpenFile::isOpen() const { return false; }
#endif
