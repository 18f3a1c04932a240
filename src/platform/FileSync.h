#pragma once

#include <filesystem>
#include <system_error>

// Until the system writes them out, a file's data and a rename live only in memory: a power cut can leave an empty
// file under the new name. Free of Qt, like the bitmap writer that calls it.
namespace FileSync {

// Writes the data of the closed file at `file` out to the disk; an error when the disk refused it.
std::error_code flushFile(const std::filesystem::path& file);

// Writes the folder's entries (a rename just made in it) out to the disk, where the system needs asking.
std::error_code flushFolder(const std::filesystem::path& folder);

// Gives the file `from` the name `to` in one step, replacing what had that name: a link there is replaced itself,
// never followed. Both are in one folder.
std::error_code replace(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace FileSync
