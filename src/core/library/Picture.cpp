#include "core/library/Picture.h"

#include "core/library/PictureFormats.h"
#include "platform/LittleEndian.h"
#include "platform/RowShrinker.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstring>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("Picture", text); }

// Qt refuses to decode pictures above 128 MB by default; a wallpaper may be far larger. Our own pixel limit
// (checked before any decoding) is what guards memory, so Qt's is raised to match it.
void raiseDecoderLimit()
{
    static const bool raised = [] {
        QImageReader::setAllocationLimit(int(Picture::maxPixels * 4 / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(raised);
}

// Callers have made sure the bytes are there.
quint32 little(const QByteArray& bytes, int at, int width) { return littleEndian(bytes.constData() + at, width); }

bool arithmeticJpeg(const QByteArray& bytes)
{
    for (qsizetype at = 2; at + 4 <= bytes.size() && quint8(bytes.at(at)) == 0xFF;) {
        const quint8 marker = quint8(bytes.at(at + 1));
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return marker >= 0xC9;
        at += 2 + (quint8(bytes.at(at + 2)) << 8 | quint8(bytes.at(at + 3)));
    }
    return false;
}

// The scans (start-of-scan markers) of a JPEG, walked as a decoder walks them: segments skipped by their lengths,
// entropy-coded data up to the next marker that is not a restart, stray bytes up to the next marker. Counting stops
// past `enough`. Cheap beside decoding: the only bytes looked at one by one are the markers'.
int jpegScans(const QByteArray& bytes, int enough)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto nextFF = [&](qsizetype from) {
        const void* found = from < size ? std::memchr(data + from, 0xFF, size_t(size - from)) : nullptr;
        return found ? static_cast<const uchar*>(found) - data : size;
    };
    int scans = 0;
    for (qsizetype at = nextFF(2); at + 1 < size && scans <= enough; at = nextFF(at)) {
        const uchar marker = data[at + 1];
        if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at; // a fill byte, a stuffed one, or a marker without a length
            continue;
        }
        if (marker == 0xD9) // end of image: a decoder reads no further
            break;
        if (at + 4 > size)
            break;
        at += 2 + (qsizetype(data[at + 2]) << 8 | data[at + 3]);
        if (marker == 0xDA)
            ++scans; // its entropy-coded data follows, and runs up to the next marker
    }
    return scans;
}

// Whether the file is far too short for the size its header claims, even at the best compression its format
// allows: a damaged or forged header, which decoding would only allocate for. Formats without such a floor
// (run-length bitmaps, arithmetic-coded JPEG, ...) are left to the pixel limit.
bool claimsMoreThanItHolds(const QByteArray& format, const QByteArray& bytes, QSize size)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    const qint64 length = bytes.size();
    if (format == "jpeg") // Huffman coding spends at least a bit on each 8 × 8 block of the sharpest component
        return !arithmeticJpeg(bytes) && pixels > length * 8 * 64;
    if (format == "gif") // an LZW code of 12 bits stands for at most 4096 pixels, a shorter code for fewer
        return pixels > length * 8 * 4096 / 12;
    if (format == "png") // deflate packs at most 1032 bytes in one, and a byte holds at most 8 pixels
        return pixels > length * 1032 * 8;
    if (format == "bmp" && length >= 34) {
        const bool core = little(bytes, 14, 4) == 12;
        const quint32 bits = little(bytes, core ? 24 : 28, 2);
        const quint32 compression = core ? 0 : little(bytes, 30, 4);
        if (compression != 0 && compression != 3 && compression != 6)
            return false;
        const qint64 rowBytes = (qint64(size.width()) * bits + 31) / 32 * 4;
        return length < rowBytes * (size.height() - 1); // a last row cut short is only damage
    }
    return false;
}

// Transparent parts as a black desktop would show them through: the colour times its opacity, which is exactly
// what premultiplied pixels hold. The result is opaque, so the preview and the wallpaper show the same.
// Always a picture of its own: `image` may only borrow its rows.
QImage onBlack(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return image.format() == QImage::Format_RGB32 ? image.copy() : image.convertToFormat(QImage::Format_RGB32);
    QImage opaque = image.format() == QImage::Format_ARGB32_Premultiplied
                        ? image.copy()
                        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return opaque;
}

// About this many bytes of 32-bit rows are made at a time from a picture in another layout.
constexpr qint64 bandBytes = qint64(1) << 20;

// `image` averaged down to `target` (neither side larger than the image's), opaque, a band of rows at a time.
QImage shrunk(const QImage& image, QSize target)
{
    RowShrinker shrinker(image.size(), target);
    const int bandRows = int(std::clamp<qint64>(bandBytes / (qint64(image.width()) * 4), 1, image.height()));
    for (int top = 0; top < image.height(); top += bandRows) {
        const int count = std::min(bandRows, image.height() - top);
        const QImage band = Picture::opaqueRows(image, top, count);
        if (band.isNull())
            return {};
        for (int y = 0; y < count; ++y)
            shrinker.addRow(top + y, reinterpret_cast<const QRgb*>(band.constScanLine(y)));
    }
    return shrinker.result();
}

// The turns and mirrorings an image reader would apply, applied to `image` (small by now).
QImage transformed(const QImage& image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    QImage result = image.mirrored(transformation.testFlag(QImageIOHandler::TransformationMirror),
                                   transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

// Qt's JPEG reader scales while decoding (libjpeg's DCT scaling), and its PNG reader row by row for 8-bit colour
// pictures that are not interlaced. Every other picture it decodes whole and then scales a 32-bit copy of it.
bool scalesWhileDecoding(const QByteArray& format, const QByteArray& bytes, QImageReader& reader)
{
    if (format == "jpeg")
        return true;
    if (format != "png" || bytes.size() <= 28)
        return false;
    const QImage::Format layout = reader.imageFormat();
    const bool interlaced = bytes.at(28) != 0; // the header chunk's last byte
    return (layout == QImage::Format_RGB32 || layout == QImage::Format_ARGB32) && !interlaced;
}

// The format of the picture in `reader` when it is one Tapestrel takes; else empty, and `error` says why. The
// reader may hold only the picture's first bytes: each format is known by its signature.
QByteArray takenFormat(QImageReader& reader, const QString& name, bool known, QString* error)
{
    const QByteArray format = reader.format();
    // What the bytes hold decides, whatever the name says. A format known beforehand is the program's own.
    if (format.isEmpty() || !reader.canRead()) {
        if (error)
            *error = tr("%1 is not a picture Tapestrel can read (%2).").arg(name, PictureFormats::installed().names());
        return {};
    }
    if (!known && !PictureFormats::installed().takes(format)) {
        if (error)
            *error = tr("%1 is in the %2 format, which Tapestrel cannot show as a wallpaper (it shows %3).")
                         .arg(name, QString::fromLatin1(format.toUpper()), PictureFormats::installed().names());
        return {};
    }
    return format;
}

} // namespace

std::optional<Picture> Picture::fromFile(const QString& path, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A pipe or a device would block the read or never end it; a folder holds no picture. Links are followed.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return fail(tr("%1 is not a picture file.").arg(info.fileName()));
    const QString tooLarge = tr("%1 is far too large to be a picture Tapestrel can use.").arg(info.fileName());
    if (info.size() > maxFileBytes)
        return fail(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());

    // The header first: a file that is no picture is known by it, however long the file.
    constexpr qint64 headerBytes = 64 * 1024;
    QByteArray bytes = file.read(headerBytes);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    {
        QBuffer header(&bytes);
        header.open(QIODevice::ReadOnly);
        QImageReader reader(&header);
        QString notTaken;
        if (takenFormat(reader, info.fileName(), false, &notTaken).isEmpty())
            return fail(notTaken);
    }

    // Then the rest, never past the limit: files under /proc claim no size, and some never end.
    constexpr qint64 step = qint64(1) << 20;
    const qint64 claimed = std::clamp<qint64>(info.size(), bytes.size(), maxFileBytes + 1);
    bytes.reserve(std::min(claimed + step, maxFileBytes + 1));
    qint64 at = bytes.size();
    bytes.resize(claimed);
    for (;;) {
        if (at == bytes.size()) {
            if (at > maxFileBytes)
                return fail(tooLarge);
            bytes.resize(std::min(at + step, maxFileBytes + 1)); // longer than it claimed, or it claimed nothing
        }
        const qint64 got = file.read(bytes.data() + at, bytes.size() - at);
        if (got < 0)
            return fail(file.errorString());
        if (got == 0)
            break;
        at += got;
    }
    bytes.truncate(at);
    std::optional<Picture> picture = fromBytes(bytes, info.fileName(), error);
    if (picture)
        picture->m_path = path;
    return picture;
}

std::optional<Picture> Picture::fromBytes(const QByteArray& bytes, const QString& name, QString* error)
{
    return fromBytes(bytes, name, QByteArray(), error);
}

std::optional<Picture> Picture::fromBytes(const QByteArray& bytes, const QString& name, const QByteArray& knownFormat,
                                          QString* error)
{
    raiseDecoderLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Without a format, Qt loads every image plugin to ask which one reads the bytes.
    QImageReader reader(&buffer, knownFormat);
    reader.setAutoDetectImageFormat(knownFormat.isEmpty());
    // Asked first: a header the reader cannot make out leaves it unable to read, not just without a size.
    const QSize size = reader.size();
    const QByteArray format = takenFormat(reader, name, !knownFormat.isEmpty(), error);
    if (format.isEmpty())
        return std::nullopt;
    if (!size.isValid() || size.isEmpty()) {
        if (error)
            *error = tr("%1 does not say how large it is; it may be damaged.").arg(name);
        return std::nullopt;
    }
    // Qt reports a GIF's first frame, yet decodes onto its whole logical screen, which the header gives apart.
    const QSize decoded = format == "gif" && bytes.size() >= 10
                              ? size.expandedTo(QSize(int(little(bytes, 6, 2)), int(little(bytes, 8, 2))))
                              : size;
    if (qint64(decoded.width()) * decoded.height() > maxPixels) {
        if (error)
            *error = tr("%1 claims to be %2 × %3 pixels, far more than any screen can show; it is not used.")
                         .arg(name)
                         .arg(decoded.width())
                         .arg(decoded.height());
        return std::nullopt;
    }
    if (claimsMoreThanItHolds(format, bytes, decoded)) {
        if (error)
            *error = tr("%1 claims to be %2 × %3 pixels, more than its %4 bytes can hold; it is damaged and is not "
                        "used.")
                         .arg(name)
                         .arg(decoded.width())
                         .arg(decoded.height())
                         .arg(bytes.size());
        return std::nullopt;
    }
    if (format == "jpeg" && jpegScans(bytes, maxJpegScans) > maxJpegScans) {
        if (error)
            *error = tr("%1 is a JPEG of more than %2 scans, far more than any camera or program writes, and each "
                        "would take the decoder over the whole picture again; it is not used.")
                         .arg(name)
                         .arg(maxJpegScans);
        return std::nullopt;
    }
    return Picture(QString(), bytes, format, size);
}

const Picture& Picture::builtin()
{
    static const Picture picture = [] {
        QFile file(QStringLiteral(":/assets/builtin.jpg"));
        file.open(QIODevice::ReadOnly);
        // Its format is known, so showing it at start loads only the JPEG reader.
        std::optional<Picture> loaded = fromBytes(file.readAll(), QStringLiteral("builtin.jpg"), "jpeg", nullptr);
        Q_ASSERT(loaded);
        loaded->m_path = file.fileName();
        return *loaded;
    }();
    return picture;
}

QImage Picture::decodeScaled(const QSize& target, QString* error) const
{
    raiseDecoderLimit();
    QBuffer buffer;
    buffer.setData(m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_format);
    reader.setAutoDetectImageFormat(false); // the format was found from these bytes already
    // Turned, if at all, once small.
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations transformation = reader.transformation();
    // The target as the file holds the picture, before any turn.
    const QSize stored = target.isValid() && transformation.testFlag(QImageIOHandler::TransformationRotate90)
                             ? target.transposed()
                             : target;
    const bool reduce = stored.isValid() && !stored.isEmpty() &&
                        (stored.width() < m_size.width() || stored.height() < m_size.height());
    // Reduced, on neither side larger than the picture; enlarged afterwards on a side where the target is larger.
    const QSize reduced = stored.boundedTo(m_size);
    const bool decoderScales = reduce && scalesWhileDecoding(m_format, m_bytes, reader);
    if (decoderScales)
        reader.setScaledSize(reduced);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return image;
    }
    image = reduce && !decoderScales ? shrunk(image, reduced) : opaqueRows(image, 0, image.height());
    if (image.isNull()) {
        if (error)
            *error = tr("there is not enough memory to show it");
        return image;
    }
    if (reduce && image.size() != stored)
        image = image.scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return transformed(image, transformation);
}

QImage Picture::decodeAsStored(QString* error) const
{
    raiseDecoderLimit();
    QBuffer buffer;
    buffer.setData(m_bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, m_format);
    reader.setAutoDetectImageFormat(false);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage Picture::opaqueRows(const QImage& image, int top, int count)
{
    // The rows where they are, without a copy; only the result is new.
    QImage rows(image.constScanLine(top), image.width(), count, image.bytesPerLine(), image.format());
    if (image.colorCount() > 0)
        rows.setColorTable(image.colorTable());
    return onBlack(rows);
}
