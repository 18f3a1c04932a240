#pragma once

#include <QString>

class Picture;

// "Tapestrel.bmp": the picture at its own pixel size as a 24-bit Windows bitmap, which every desktop accepts.
namespace WallpaperBitmap {

// Writes `picture` as a bitmap to `path`, replacing what was there only once the new file is whole. On failure
// `error` says what went wrong, in words for the user, and the file at `path` is as it was.
bool write(const Picture& picture, const QString& path, QString* error);

} // namespace WallpaperBitmap
