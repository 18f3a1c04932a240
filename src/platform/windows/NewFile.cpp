#include "platform/NewFile.h"

#include <windows.h>

namespace {

std::error_code lastError() { return std::error_code(int(GetLastError()), std::system_category()); }

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

} // namespace

std::error_code NewFile::create(const std::filesystem::path& path, unsigned)
{
    close();
    // CREATE_NEW fails on any name that exists, a symbolic link or junction included. Others may read and
    // rename it meanwhile, as they may every file the program writes.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Said as everywhere else, so that a caller can try another name.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
            return std::make_error_code(std::errc::file_exists);
        return std::error_code(int(error), std::system_category());
    }
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

std::error_code NewFile::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        OVERLAPPED at{};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        const DWORD chunk = size > 0x40000000 ? DWORD(0x40000000) : DWORD(size);
        DWORD written = 0;
        if (!WriteFile(handleOf(m_handle), bytes, chunk, &written, &at))
            return lastError();
        if (written == 0)
            return std::error_code(ERROR_DISK_FULL, std::system_category());
        bytes += written;
        size -= written;
        offset += written;
    }
    return {};
}

// Access lists decide there; a new file takes its folder's.
std::error_code NewFile::setPermissions(unsigned) { return {}; }

std::error_code NewFile::resize(std::uint64_t size)
{
    LARGE_INTEGER end;
    end.QuadPart = LONGLONG(size);
    return SetFilePointerEx(handleOf(m_handle), end, nullptr, FILE_BEGIN) && SetEndOfFile(handleOf(m_handle))
               ? std::error_code()
               : lastError();
}

std::error_code NewFile::flush()
{
    return FlushFileBuffers(handleOf(m_handle)) ? std::error_code() : lastError();
}

std::error_code NewFile::close()
{
    if (m_handle == closed)
        return {};
    const bool closedWell = CloseHandle(handleOf(m_handle));
    m_handle = closed;
    return closedWell ? std::error_code() : lastError();
}
