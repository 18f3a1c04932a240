#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <QtEndian>

#include <cstdlib>

// Reads "Tapestrel.bmp" back on its own, field by field, so the tests do not trust any bitmap reader's leniency.
// Large files are read pixel by pixel from disk rather than loaded whole.
struct BitmapReader {
    QFile file;
    QByteArray header;

    explicit BitmapReader(const QString& path) : file(path)
    {
        if (file.open(QIODevice::ReadOnly))
            header = file.read(54);
    }
    bool isValid() const { return header.size() == 54; }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(header.constData() + at); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(header.constData() + at); }
    qint32 width() const { return qint32(u32(18)); }
    qint32 height() const { return qint32(u32(22)); }
    qint64 rowBytes() const { return (qint64(width()) * 3 + 3) / 4 * 4; }

    // (x, y) counted from the top left, as the picture shows.
    QColor pixel(int x, int y)
    {
        file.seek(54 + rowBytes() * (height() - 1 - y) + qint64(x) * 3);
        const QByteArray bgr = file.read(3);
        return bgr.size() == 3 ? QColor(quint8(bgr[2]), quint8(bgr[1]), quint8(bgr[0])) : QColor();
    }

    // Every row read at once, for small pictures; empty when the file is shorter than its header says.
    QByteArray rows()
    {
        file.seek(54);
        return file.read(rowBytes() * height());
    }
};

// The picture as Qt shows it, turned as its EXIF says: what the bitmap should hold.
inline QImage expectedPixels(const QString& source)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

// The header fields every 24-bit bottom-up BI_RGB bitmap of this picture must have; returns what is wrong, if any.
inline QString headerFault(BitmapReader& bmp, QSize size)
{
    const qint64 image = bmp.rowBytes() * size.height();
    const struct {
        const char* field;
        qint64 actual;
        qint64 wanted;
    } fields[] = {
        {"signature", bmp.u16(0), 0x4D42},
        {"file size field", bmp.u32(2), bmp.file.size()},
        {"file size", bmp.file.size(), 54 + image},
        {"reserved", bmp.u32(6), 0},
        {"pixel offset", bmp.u32(10), 54},
        {"info header size", bmp.u32(14), 40},
        {"width", bmp.width(), size.width()},
        {"height (positive: bottom-up)", bmp.height(), size.height()},
        {"planes", bmp.u16(26), 1},
        {"bits per pixel", bmp.u16(28), 24},
        {"compression (BI_RGB)", bmp.u32(30), 0},
        {"image size", bmp.u32(34), image},
        {"palette colours", bmp.u32(46), 0},
    };
    for (const auto& f : fields)
        if (f.actual != f.wanted)
            return QStringLiteral("%1 is %2, not %3").arg(QLatin1String(f.field)).arg(f.actual).arg(f.wanted);
    return QString();
}

// Compares every pixel and every padding byte of a small bitmap with `expected`; returns the first difference.
inline QString pixelFault(BitmapReader& bmp, const QImage& expected, int tolerance)
{
    const QByteArray rows = bmp.rows();
    if (rows.size() != bmp.rowBytes() * expected.height())
        return QStringLiteral("the rows are cut short");
    for (int y = 0; y < expected.height(); ++y) {
        const char* row = rows.constData() + bmp.rowBytes() * (expected.height() - 1 - y);
        for (int x = 0; x < expected.width(); ++x) {
            const QColor got(quint8(row[x * 3 + 2]), quint8(row[x * 3 + 1]), quint8(row[x * 3]));
            const QColor want = expected.pixelColor(x, y);
            if (std::abs(got.red() - want.red()) > tolerance || std::abs(got.green() - want.green()) > tolerance ||
                std::abs(got.blue() - want.blue()) > tolerance)
                return QStringLiteral("pixel (%1, %2) is %3, not %4").arg(x).arg(y).arg(got.name(), want.name());
        }
        for (qint64 pad = qint64(expected.width()) * 3; pad < bmp.rowBytes(); ++pad)
            if (row[pad] != 0)
                return QStringLiteral("padding of row %1 is not zero").arg(y);
    }
    return QString();
}
