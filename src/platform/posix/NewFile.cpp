#include "platform/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::error_code lastErrno() { return std::error_code(errno, std::generic_category()); }

} // namespace

std::error_code NewFile::create(const std::filesystem::path& path, unsigned permissions)
{
    close();
    // O_EXCL fails on any name that exists, a link included, even one that leads nowhere; O_NOFOLLOW says so
    // where a system is lax about that.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(permissions));
    if (fd < 0)
        return lastErrno();
    m_handle = fd;
    return {};
}

std::error_code NewFile::writeAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(int(m_handle), bytes, size, off_t(offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastErrno();
        }
        if (written == 0)
            return std::make_error_code(std::errc::no_space_on_device);
        bytes += written;
        size -= std::size_t(written);
        offset += std::uint64_t(written);
    }
    return {};
}

std::error_code NewFile::setPermissions(unsigned permissions)
{
    return ::fchmod(int(m_handle), mode_t(permissions)) == 0 ? std::error_code() : lastErrno();
}

std::error_code NewFile::resize(std::uint64_t size)
{
    return ::ftruncate(int(m_handle), off_t(size)) == 0 ? std::error_code() : lastErrno();
}

std::error_code NewFile::flush()
{
#ifdef F_FULLFSYNC
    // fsync on macOS leaves the data in the drive's own cache; not every file system takes the full flush.
    if (::fcntl(int(m_handle), F_FULLFSYNC) == 0)
        return {};
#endif
    int result = 0;
    do {
        result = ::fsync(int(m_handle));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? std::error_code() : lastErrno();
}

std::error_code NewFile::close()
{
    if (m_handle == closed)
        return {};
    // Linux closes the descriptor even when close() fails, so it is never retried.
    const int result = ::close(int(m_handle));
    m_handle = closed;
    return result == 0 || errno == EINTR ? std::error_code() : lastErrno();
}
