#include "platform/FileSync.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
std::error_code lastError()
{
    return std::error_code(int(GetLastError()), std::system_category());
}
#else
std::error_code lastErrno()
{
    return std::error_code(errno, std::generic_category());
}

std::error_code syncPath(const std::filesystem::path& path, int flags, bool folder)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return lastErrno();
    bool synced = false;
#ifdef __APPLE__
    // fsync on macOS leaves the data in the drive's own cache; not every file system takes the full flush.
    synced = ::fcntl(fd, F_FULLFSYNC) == 0;
#endif
    int result = 0;
    if (!synced) {
        do {
            result = ::fsync(fd);
        } while (result != 0 && errno == EINTR);
    }
    std::error_code error = result == 0 ? std::error_code() : lastErrno();
    // Some file systems (old FUSE ones, network shares) cannot sync a folder; they keep renames as they can.
    if (folder && (error == std::errc::invalid_argument || error == std::errc::not_supported ||
                   error == std::errc::operation_not_supported))
        error.clear();
    ::close(fd);
    return error;
}
#endif

} // namespace

namespace FileSync {

std::error_code flushFile(const std::filesystem::path& file)
{
#ifdef _WIN32
    // Write access is what FlushFileBuffers asks for; sharing everything leaves other readers undisturbed.
    const HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastError();
    const std::error_code error = FlushFileBuffers(handle) ? std::error_code() : lastError();
    CloseHandle(handle);
    return error;
#else
    return syncPath(file, O_RDONLY, false);
#endif
}

std::error_code flushFolder([[maybe_unused]] const std::filesystem::path& folder)
{
#ifdef _WIN32
    // NTFS writes a rename to its journal itself; a folder cannot be flushed like a file there.
    return {};
#else
    return syncPath(folder, O_RDONLY | O_DIRECTORY, true);
#endif
}

} // namespace FileSync
