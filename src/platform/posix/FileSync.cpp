#include "platform/FileSync.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
#ifdef F_FULLFSYNC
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

} // namespace

namespace FileSync {

std::error_code flushFile(const std::filesystem::path& file) { return syncPath(file, O_RDONLY, false); }

std::error_code flushFolder(const std::filesystem::path& folder)
{
    return syncPath(folder, O_RDONLY | O_DIRECTORY, true);
}

std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastErrno();
}

} // namespace FileSync
