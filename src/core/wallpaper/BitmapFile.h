#pragma once

#include "platform/NewFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

// A Windows bitmap being written: 24 bits a pixel, uncompressed, rows bottom-up and padded to four bytes.
//
// The file is written under a temporary name beside its target and renamed over it only when every row is in,
// so the target is always either the old file, whole, or the new one, whole. The temporary file is a new one,
// written through its own handle, and the rename replaces a link at the target's name: nothing is ever written
// through a link someone put there. Rows go straight to their place in
// the file in bands, in any order, so a picture never has to be held whole in memory.
//
// Free of Qt on purpose: the Windows test builds this same file with a bare cross-compiler.
class BitmapFile {
public:
    static constexpr std::uint32_t headerBytes = 54;
    // Beyond this a picture is plainly not a wallpaper; it also keeps every size inside the format's 32-bit fields.
    static constexpr std::uint64_t maxPixels = std::uint64_t(1) << 28;

    static constexpr std::uint64_t rowBytesFor(std::uint32_t width) { return (std::uint64_t(width) * 3 + 3) / 4 * 4; }

    BitmapFile() = default;
    ~BitmapFile();
    BitmapFile(const BitmapFile&) = delete;
    BitmapFile& operator=(const BitmapFile&) = delete;

    // Starts a `width` × `height` bitmap that will replace `target`, in a new file beside it.
    bool open(const std::filesystem::path& target, std::uint32_t width, std::uint32_t height);

    // Room for a band of up to `rows` rows, laid out as the file holds them (bottom row first), padding zeroed.
    std::size_t bandBytes(std::uint32_t rows) const { return std::size_t(m_rowBytes) * rows; }
    // Where, in a band holding picture rows [top, top + count), picture row `top + index` goes.
    std::size_t bandOffset(std::uint32_t index, std::uint32_t count) const
    {
        return std::size_t(m_rowBytes) * (count - 1 - index);
    }
    // Writes picture rows [top, top + count) (counted from the top) from `band`, laid out as bandOffset() says;
    // each row is width × 3 bytes, blue, green, red, plus the padding.
    bool writeBand(std::uint32_t top, std::uint32_t count, const std::uint8_t* band);

    // Writes the finished file out to the disk and renames it over the target, then makes the rename last too.
    // Refused unless every row was written; when the disk refuses the data, the target stays as it was.
    bool commit();
    // Drops the unfinished file; the target stays as it was. Also done when the object goes away uncommitted.
    void discard();

    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    std::uint64_t rowBytes() const { return m_rowBytes; }
    // Why the last call failed, in words for the user.
    const std::string& error() const { return m_error; }

private:
    bool fail(std::string what);
    bool fail(const std::error_code& error) { return fail(error.message()); }

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    NewFile m_file;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint64_t m_rowBytes = 0;
    std::uint64_t m_rowsWritten = 0;
    bool m_open = false;
    std::string m_error;
};
