#include "library/Picture.h"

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

} // namespace

std::optional<Picture> Picture::fromFile(const QString& path, QString* error)
{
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
    raiseDecoderLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    const QSize size = reader.size();
    if (format.isEmpty() || !reader.canRead()) {
        if (error)
            *error = tr("%1 is not a picture Tapestrel can read (JPEG, BMP or GIF).").arg(name);
        return std::nullopt;
    }
    if (!size.isValid() || size.isEmpty()) {
        if (error)
            *error = tr("%1 does not say how large it is; it may be damaged.").arg(name);
        return std::nullopt;
    }
    if (qint64(size.width()) * size.height() > maxPixels) {
        if (error)
            *error = tr("%1 claims to be %2 × %3 pixels, far more than any screen can show; it is not used.")
                         .arg(name)
                         .arg(size.width())
                         .arg(size.height());
        return std::nullopt;
    }
    return Picture(QString(), bytes, format, size);
}

const Picture& Picture::builtin()
{
    static const Picture picture = [] {
        QFile file(QStringLiteral(":/assets/builtin.jpg"));
        file.open(QIODevice::ReadOnly);
        std::optional<Picture> loaded = fromBytes(file.readAll(), QStringLiteral("builtin.jpg"), nullptr);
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
    reader.setAutoTransform(true);
    if (target.isValid() && (target.width() < m_size.width() || target.height() < m_size.height()))
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QImage Picture::decode(QString* error) const { return decodeScaled(QSize(), error); }
