#include "core/wallpaper/BitmapFile.h"

#include "platform/FileSync.h"

#include <array>
#include <chrono>
#include <random>

namespace {

void put16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value);
    at[1] = std::uint8_t(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value)
{
    put16(at, value);
    put16(at + 2, value >> 16);
}

// A name no earlier, crashed write can have left behind; hidden, so the half-written file does not show in the
// user's file manager while it grows.
std::filesystem::path temporaryBeside(const std::filesystem::path& target)
{
    std::random_device entropy;
    static const char digits[] = "0123456789abcdef";
    std::string suffix;
    for (int i = 0; i < 4; ++i) {
        unsigned value = entropy();
        for (int j = 0; j < 4; ++j, value >>= 4)
            suffix += digits[value & 15];
    }
    std::filesystem::path hidden(".");
    hidden += target.filename();
    hidden += "." + suffix + ".tmp";
    return target.parent_path() / hidden;
}

// A write cut short by a crash or a power cut leaves its temporary file behind, as large as the screen. An hour
// on, no write can still be under way in one, whichever process started it.
void removeStaleTemporaries(const std::filesystem::path& target, const std::filesystem::path& ours)
{
    std::filesystem::path start(".");
    start += target.filename();
    start += ".";
    const std::filesystem::path::string_type prefix = start.native();
    const std::filesystem::path::string_type suffix = std::filesystem::path(".tmp").native();
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const auto now = std::filesystem::file_time_type::clock::now();
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::filesystem::path::string_type name = entry->path().filename().native();
        if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 || entry->path() == ours)
            continue;
        std::error_code ignored;
        const auto written = entry->last_write_time(ignored);
        if (!ignored && now - written > std::chrono::hours(1))
            std::filesystem::remove(entry->path(), ignored);
    }
}

} // namespace

BitmapFile::~BitmapFile() { discard(); }

bool BitmapFile::fail(std::string what)
{
    m_error = std::move(what);
    discard();
    return false;
}

bool BitmapFile::open(const std::filesystem::path& target, std::uint32_t width, std::uint32_t height)
{
    discard();
    m_error.clear();
    if (width == 0 || height == 0)
        return fail("the picture has no pixels");
    if (std::uint64_t(width) * height > maxPixels)
        return fail("the picture has more pixels than any screen can show");
    m_target = target;
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytesFor(width);
    m_rowsWritten = 0;
    const std::uint64_t imageBytes = m_rowBytes * height;
    const std::uint64_t fileBytes = headerBytes + imageBytes;

    // A name taken by anything at all, a link included, is passed over, never opened.
    std::error_code created = std::make_error_code(std::errc::file_exists);
    for (int attempt = 0; attempt < 8 && created == std::errc::file_exists; ++attempt) {
        std::filesystem::path candidate = temporaryBeside(target);
        created = m_file.create(candidate);
        if (!created)
            m_temporary = std::move(candidate);
    }
    if (created == std::errc::file_exists)
        return fail("no free temporary name beside it");
    if (created)
        return fail(created);
    m_open = true;
    removeStaleTemporaries(target, m_temporary);

    std::array<std::uint8_t, headerBytes> header{};
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], std::uint32_t(fileBytes));
    put32(&header[10], headerBytes);
    put32(&header[14], 40); // BITMAPINFOHEADER
    put32(&header[18], width);
    put32(&header[22], height); // positive: bottom-up rows, which every reader of the format accepts
    put16(&header[26], 1);
    put16(&header[28], 24);
    put32(&header[30], 0); // BI_RGB
    put32(&header[34], std::uint32_t(imageBytes));
    put32(&header[38], 2835); // 72 dots an inch, in dots a metre
    put32(&header[42], 2835);
    if (const std::error_code written = m_file.writeAt(0, header.data(), header.size()))
        return fail(written);

    // Rows arrive from the top of the picture, which is the end of the file: sizing it first spares the file
    // system from growing it in steps.
    if (const std::error_code sized = m_file.resize(fileBytes))
        return fail(sized);
    return true;
}

bool BitmapFile::writeBand(std::uint32_t top, std::uint32_t count, const std::uint8_t* band)
{
    if (!m_open)
        return fail(m_error.empty() ? "the bitmap is not open" : m_error);
    if (count == 0 || top >= m_height || count > m_height - top)
        return fail("rows outside the picture");
    const std::uint64_t offset = headerBytes + m_rowBytes * (m_height - top - count);
    if (const std::error_code written = m_file.writeAt(offset, band, std::size_t(m_rowBytes * count)))
        return fail(written);
    m_rowsWritten += count;
    return true;
}

bool BitmapFile::commit()
{
    if (!m_open)
        return fail(m_error.empty() ? "the bitmap is not open" : m_error);
    if (m_rowsWritten < m_height)
        return fail("the picture ended before its last row");
    // The data must be on the disk before the name is: renamed first, a power cut could leave an empty wallpaper.
    if (const std::error_code flushed = m_file.flush())
        return fail("it cannot be written out to the disk: " + flushed.message());
    if (const std::error_code closed = m_file.close())
        return fail(closed);
    m_open = false;
    std::error_code renamed;
    std::filesystem::rename(m_temporary, m_target, renamed);
    if (renamed)
        return fail("it cannot replace the old file: " + renamed.message());
    m_temporary.clear();
    const std::filesystem::path folder =
        m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path(".");
    if (const std::error_code flushed = FileSync::flushFolder(folder))
        return fail("the new file is in place, but its folder cannot be written out to the disk: " + flushed.message());
    return true;
}

void BitmapFile::discard()
{
    m_file.close();
    if (!m_temporary.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_temporary, ignored);
        m_temporary.clear();
    }
    m_open = false;
}
