#include "platform/FileSync.h"

#include <windows.h>

namespace {

std::error_code lastError()
{
    return std::error_code(int(GetLastError()), std::system_category());
}

} // namespace

namespace FileSync {

std::error_code flushFile(const std::filesystem::path& file)
{
    // Write access is what FlushFileBuffers asks for; sharing everything leaves other readers undisturbed.
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    const std::error_code error = FlushFileBuffers(handle) ? std::error_code() : lastError();
    CloseHandle(handle);
    return error;
}

// NTFS writes a rename to its journal itself; a folder cannot be flushed like a file there.
std::error_code flushFolder(const std::filesystem::path&) { return {}; }

std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    // Without MOVEFILE_COPY_ALLOWED: a copy would not be one step. The system's own reason comes back, so that a
    // file another program holds open is named as such.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? std::error_code()
               : lastError();
}

} // namespace FileSync
