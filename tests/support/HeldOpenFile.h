#pragma once

#include <QString>

// A file another program holds open without sharing it, as Windows lets a program do: until it is closed, nobody
// else may open, replace or delete the file, administrators included. Windows only (Linux has no such lock).
class HeldOpenFile {
public:
    explicit HeldOpenFile(const QString& path);
    ~HeldOpenFile();
    HeldOpenFile(const HeldOpenFile&) = delete;
    HeldOpenFile& operator=(const HeldOpenFile&) = delete;

    bool isOpen() const;

private:
    void* m_handle;
};

// Windows' error numbers for the failures tests make there.
namespace WindowsErrors {
inline constexpr int accessDenied = 5;      // ERROR_ACCESS_DENIED
inline constexpr int sharingViolation = 32; // ERROR_SHARING_VIOLATION
} // namespace WindowsErrors
