#include "library/Picture.h"

#include "library/PictureFormats.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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

quint32 little(const QByteArray& bytes, int at, int width)
{
    quint32 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(at + i));
    return value;
}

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
QImage onBlack(QImage image)
{
    if (!image.hasAlphaChannel())
        return image;
    image.convertTo(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] |= 0xFF000000u;
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace

std::optional<Picture> Picture::fromFile(const QString& path, QString* error)
{
    // A pipe or a device would block the read or never end it; no picture is larger than its pixels allow.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = tr("%1 is not a picture file.").arg(info.fileName());
        return std::nullopt;
    }
    if (info.size() > maxPixels * 4 + (qint64(1) << 20)) {
        if (error)
            *error = tr("%1 is far too large to be a picture Tapestrel can use.").arg(info.fileName());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    std::optional<Picture> picture = fromBytes(bytes, QFileInfo(path).fileName(), error);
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
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    // What the bytes hold decides, whatever the name says. A format known beforehand is the program's own.
    if (format.isEmpty() || !reader.canRead()) {
        if (error)
            *error = tr("%1 is not a picture Tapestrel can read (%2).").arg(name, PictureFormats::installed().names());
        return std::nullopt;
    }
    if (knownFormat.isEmpty() && !PictureFormats::installed().takes(format)) {
        if (error)
            *error = tr("%1 is in the %2 format, which Tapestrel cannot show as a wallpaper (it shows %3).")
                         .arg(name, QString::fromLatin1(format.toUpper()), PictureFormats::installed().names());
        return std::nullopt;
    }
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
    reader.setAutoTransform(true);
    if (target.isValid() && (target.width() < m_size.width() || target.height() < m_size.height()))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString();
        return image;
    }
    return onBlack(std::move(image));
}

QImage Picture::decode(QString* error) const { return decodeScaled(QSize(), error); }
