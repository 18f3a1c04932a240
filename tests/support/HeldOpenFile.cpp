#include "HeldOpenFile.h"

#include <QDir>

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
