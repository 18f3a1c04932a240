#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// JPEG straight to a Windows bitmap: libjpeg-turbo decodes a band of rows at a time, in the bitmap's own byte
// order, into a buffer that goes straight to its place in the file. Memory stays at a few rows whatever the
// picture's size, and no pixel is copied between the decoder and the file.
namespace JpegBitmap {

enum class Status {
    Written,    // `target` holds the picture
    NotHandled, // a JPEG this path does not serve (CMYK, or turned by a quarter); nothing was written
    Unreadable, // the picture's data is damaged: `error` holds the decoder's words; `target` is as it was
    Failed,     // the bitmap could not be written: `error` says why; `target` is as it was
};

struct Result {
    Status status = Status::Failed;
    std::string error;
};

// A progressive JPEG of more than `maxScans` scans is Unreadable: each scan is another pass over the whole picture,
// and only files made to keep a decoder busy have hundreds.
Result write(const std::uint8_t* data, std::size_t size, const std::filesystem::path& target, int maxScans);

// The EXIF orientation (1 to 8) of a JPEG's APP1 segment body, or 1 when it names none.
int exifOrientation(const std::uint8_t* app1, std::size_t size);

} // namespace JpegBitmap
