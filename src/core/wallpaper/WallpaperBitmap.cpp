#include "core/wallpaper/WallpaperBitmap.h"

#include "core/library/Picture.h"
#include "core/wallpaper/BitmapFile.h"
#include "core/wallpaper/JpegBitmap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <algorithm>
#include <vector>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("WallpaperBitmap", text); }

std::filesystem::path nativePath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// Why `folder` cannot be made: usually a file stands where it or one of the folders above it should be.
QString folderFailure(const QString& folder)
{
    for (QFileInfo step(folder); !step.isRoot() && step.absoluteFilePath() != step.absolutePath();
         step = QFileInfo(step.absolutePath())) {
        if (step.exists() && !step.isDir())
            return tr("%1 is a file, not a folder").arg(QDir::toNativeSeparators(step.absoluteFilePath()));
        if (step.isDir())
            break;
    }
    return tr("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
}

QString unreadable(const Picture& picture, const QString& why)
{
    return tr("the picture %1 cannot be read (%2)").arg(QFileInfo(picture.path()).fileName(), why);
}

// About this many bytes of rows go to the file in one write.
constexpr std::uint64_t bandBytes = std::uint64_t(1) << 20;

// Everything the JPEG path does not serve goes through Qt's readers; this holds the whole picture decoded, in the
// reader's own layout (a palette picture at a byte a pixel), and makes 32-bit rows of it a band at a time.
bool writeDecoded(const Picture& picture, const std::filesystem::path& target, QString* error)
{
    QString readError;
    const QImage image = picture.decodeAsStored(&readError);
    if (image.isNull()) {
        *error = unreadable(picture, readError);
        return false;
    }

    BitmapFile bitmap;
    const auto width = std::uint32_t(image.width());
    const auto height = std::uint32_t(image.height());
    if (!bitmap.open(target, width, height)) {
        *error = QString::fromStdString(bitmap.error());
        return false;
    }
    const auto bandRows = std::uint32_t(std::clamp<std::uint64_t>(bandBytes / bitmap.rowBytes(), 1, height));
    std::vector<std::uint8_t> band(bitmap.bandBytes(bandRows));
    for (std::uint32_t top = 0; top < height;) {
        const std::uint32_t count = std::min(bandRows, height - top);
        // Opaque, transparent parts laid on black, as the preview shows them.
        const QImage rows = Picture::opaqueRows(image, int(top), int(count));
        if (rows.isNull()) {
            *error = unreadable(picture, tr("there is not enough memory for it"));
            return false;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto* in = reinterpret_cast<const QRgb*>(rows.constScanLine(int(i)));
            std::uint8_t* out = band.data() + bitmap.bandOffset(i, count);
            for (std::uint32_t x = 0; x < width; ++x, out += 3) {
                out[0] = std::uint8_t(qBlue(in[x]));
                out[1] = std::uint8_t(qGreen(in[x]));
                out[2] = std::uint8_t(qRed(in[x]));
            }
        }
        if (!bitmap.writeBand(top, count, band.data())) {
            *error = QString::fromStdString(bitmap.error());
            return false;
        }
        top += count;
    }
    if (!bitmap.commit()) {
        *error = QString::fromStdString(bitmap.error());
        return false;
    }
    return true;
}

} // namespace

bool WallpaperBitmap::write(const Picture& picture, const QString& path, QString* error)
{
    QString reason;
    const QString folder = QFileInfo(path).absolutePath();
    const std::filesystem::path target = nativePath(path);
    bool written = false;
    if (!QDir().mkpath(folder)) {
        reason = folderFailure(folder);
    } else if (picture.format() == "jpeg") {
        const JpegBitmap::Result jpeg =
            JpegBitmap::write(reinterpret_cast<const std::uint8_t*>(picture.bytes().constData()),
                              std::size_t(picture.bytes().size()), target, Picture::maxJpegScans);
        switch (jpeg.status) {
        case JpegBitmap::Status::Written:
            written = true;
            break;
        case JpegBitmap::Status::NotHandled:
            written = writeDecoded(picture, target, &reason);
            break;
        case JpegBitmap::Status::Unreadable:
            reason = unreadable(picture, QString::fromStdString(jpeg.error));
            break;
        case JpegBitmap::Status::Failed:
            reason = QString::fromStdString(jpeg.error);
            break;
        }
    } else {
        written = writeDecoded(picture, target, &reason);
    }
    if (!written && error)
        *error = reason;
    return written;
}
