#include "core/wallpaper/JpegBitmap.h"

#include "core/wallpaper/BitmapFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo is needed: it decodes straight into the bitmap's blue, green, red order"
#endif

namespace JpegBitmap {

namespace {

// About this many bytes of rows go to the file in one write: few system calls, little memory.
constexpr std::size_t bandBytes = std::size_t(1) << 20;

struct ErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void escape(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->escape, 1);
}

struct ScanLimit {
    jpeg_progress_mgr monitor;
    int maxScans;
};

// Called while the decoder takes in a progressive file, before each row of blocks: its scans are counted there.
void limitScans(j_common_ptr info)
{
    const auto* limit = reinterpret_cast<const ScanLimit*>(info->progress);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > limit->maxScans) {
        auto* errors = reinterpret_cast<ErrorManager*>(info->err);
        std::snprintf(errors->message, sizeof errors->message, "it has more than %d scans", limit->maxScans);
        std::longjmp(errors->escape, 1);
    }
}

// Damaged data is only warned about: the decoder fills in what is missing, as picture viewers show it.
void ignoreWarning(j_common_ptr) {}

void mirror(std::uint8_t* row, std::uint32_t width)
{
    std::uint8_t* left = row;
    std::uint8_t* right = row + std::size_t(width - 1) * 3;
    for (; left < right; left += 3, right -= 3)
        std::swap_ranges(left, left + 3, right);
}

std::uint32_t read16(const std::uint8_t* at, bool bigEndian)
{
    return bigEndian ? (std::uint32_t(at[0]) << 8 | at[1]) : (std::uint32_t(at[1]) << 8 | at[0]);
}

std::uint32_t read32(const std::uint8_t* at, bool bigEndian)
{
    return bigEndian ? (read16(at, true) << 16 | read16(at + 2, true)) : (read16(at + 2, false) << 16 | read16(at, false));
}

// Holds the one setjmp: nothing in this frame has a destructor that a longjmp out of libjpeg could skip.
Status decodeInto(const std::uint8_t* data, std::size_t size, const std::filesystem::path& target, int maxScans,
                  BitmapFile& bitmap, std::string& error)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = escape;
    errors.manager.output_message = ignoreWarning;
    ScanLimit limit{};
    limit.monitor.progress_monitor = limitScans;
    limit.maxScans = maxScans;
    if (setjmp(errors.escape)) {
        error = errors.message;
        jpeg_destroy_decompress(&info);
        bitmap.discard();
        return Status::Unreadable;
    }
    jpeg_create_decompress(&info);
    info.progress = &limit.monitor;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);

    int orientation = 1;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker && orientation == 1; marker = marker->next)
        orientation = exifOrientation(marker->data, marker->data_length);
    // A quarter turn would scatter each decoded row down a column of the file; those few pictures take the
    // general path. So do CMYK ones, which libjpeg cannot turn into BGR.
    if (orientation > 4 || info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return Status::NotHandled;
    }
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);

    const std::uint32_t width = info.output_width;
    const std::uint32_t height = info.output_height;
    if (!bitmap.open(target, width, height)) {
        error = bitmap.error();
        jpeg_destroy_decompress(&info);
        return Status::Failed;
    }
    const bool mirrored = orientation == 2 || orientation == 3;
    const bool flipped = orientation == 3 || orientation == 4;
    const auto bandRows = std::uint32_t(std::clamp<std::uint64_t>(bandBytes / bitmap.rowBytes(), 1, height));
    // From libjpeg's own pools, freed with it on every way out.
    auto* band = static_cast<std::uint8_t*>(
        (*info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, bitmap.bandBytes(bandRows)));
    std::memset(band, 0, bitmap.bandBytes(bandRows)); // the rows' padding
    auto* rows = static_cast<JSAMPROW*>(
        (*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, sizeof(JSAMPROW) * bandRows));

    while (info.output_scanline < height) {
        const std::uint32_t top = info.output_scanline;
        const std::uint32_t count = std::min(bandRows, height - top);
        // Upside down, the decoded rows are already in the file's bottom-up order.
        for (std::uint32_t i = 0; i < count; ++i)
            rows[i] = band + (flipped ? std::size_t(bitmap.rowBytes()) * i : bitmap.bandOffset(i, count));
        for (std::uint32_t done = 0; done < count;) {
            const JDIMENSION got = jpeg_read_scanlines(&info, rows + done, count - done);
            if (got == 0) {
                error = "its data ends too early";
                jpeg_destroy_decompress(&info);
                bitmap.discard();
                return Status::Unreadable;
            }
            done += got;
        }
        if (mirrored)
            for (std::uint32_t i = 0; i < count; ++i)
                mirror(rows[i], width);
        if (!bitmap.writeBand(flipped ? height - top - count : top, count, band)) {
            error = bitmap.error();
            jpeg_destroy_decompress(&info);
            return Status::Failed;
        }
    }
    // Every row is in; whatever follows in the file cannot change the picture.
    jpeg_destroy_decompress(&info);
    if (!bitmap.commit()) {
        error = bitmap.error();
        return Status::Failed;
    }
    return Status::Written;
}

} // namespace

Result write(const std::uint8_t* data, std::size_t size, const std::filesystem::path& target, int maxScans)
{
    BitmapFile bitmap;
    Result result;
    result.status = decodeInto(data, size, target, maxScans, bitmap, result.error);
    return result;
}

int exifOrientation(const std::uint8_t* app1, std::size_t size)
{
    static const std::uint8_t exif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (size < 14 || std::memcmp(app1, exif, sizeof exif) != 0)
        return 1;
    const std::uint8_t* tiff = app1 + 6;
    const std::size_t length = size - 6;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M')
        bigEndian = true;
    else if (tiff[0] != 'I' || tiff[1] != 'I')
        return 1;
    if (read16(tiff + 2, bigEndian) != 42)
        return 1;
    const std::uint32_t directory = read32(tiff + 4, bigEndian);
    if (directory > length - 2)
        return 1;
    const std::uint32_t entries = read16(tiff + directory, bigEndian);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = std::size_t(directory) + 2 + std::size_t(i) * 12;
        if (entry + 12 > length)
            break;
        if (read16(tiff + entry, bigEndian) == 0x0112 && read16(tiff + entry + 2, bigEndian) == 3) {
            const std::uint32_t value = read16(tiff + entry + 8, bigEndian);
            return value >= 1 && value <= 8 ? int(value) : 1;
        }
    }
    return 1;
}

} // namespace JpegBitmap
