#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

// A file made under a name nothing had, and written through the handle that made it. Whatever someone put at the
// name first (a link to another file, a pipe) makes create() fail instead of being opened, so nothing is ever
// written anywhere but into the new file. Free of Qt, like the bitmap writer that uses it.
class NewFile {
public:
    NewFile() = default;
    ~NewFile() { close(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Makes the file, empty. `permissions` are the POSIX bits (the process's umask applies); Windows ignores them.
    std::error_code create(const std::filesystem::path& path, unsigned permissions = 0644);
    // Writes all of `size` bytes at `offset`, or says why not.
    std::error_code writeAt(std::uint64_t offset, const void* data, std::size_t size);
    // Gives the file exactly these POSIX permission bits, whatever the umask; Windows ignores them.
    std::error_code setPermissions(unsigned permissions);
    // Gives the file `size` bytes; what is added reads as zeros.
    std::error_code resize(std::uint64_t size);
    // Writes the file's data out to the disk; an error when the disk refused it.
    std::error_code flush();
    // Closes the file; a system that reports a failed write only here says so.
    std::error_code close();
    bool isOpen() const { return m_handle != closed; }

private:
    static constexpr std::intptr_t closed = -1; // also INVALID_HANDLE_VALUE
    std::intptr_t m_handle = closed;            // a file descriptor, or a Windows HANDLE
};
