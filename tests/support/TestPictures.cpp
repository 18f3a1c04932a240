/*
 * Builds picture files for tests. `make` fills a picture with one colour and paints its inverse
 * over the top-left quarter. `write` sends GIF to a hand-built encoder and every other format to
 * QImage::save. Small helpers write and read raw bytes, list a folder and compare colours per
 * channel.
 */
#include "TestPictures.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QPainter>

#include <cstdlib>

namespace TestPictures {

namespace {

// The nearest of 6 × 7 × 6 evenly spread colours, for pictures of more colours than a GIF holds.
QRgb reduced(QRgb colour)
{
    // Rounds a channel to the nearest of `steps` levels, then maps that level back onto 0–255. For
    // example, 200 with 6 steps gives 1127/255 = 4, then 4·255/5 = 204. The result is 6·7·6 = 252
    // possible colours, which fit a 256-entry palette.
    auto level = [](int value, int steps) { return (value * (steps - 1) + 127) / 255 * 255 / (steps - 1); };
    return qRgb(level(qRed(colour), 6), level(qGreen(colour), 7), level(qBlue(colour), 6));
}

// Qt reads GIF but cannot write it. Pictures of up to 256 colours are written exactly, others with their colours
// reduced, with a 256-colour palette and uncompressed LZW codes (a clear code before each code table would outgrow
// 9 bits), which every reader takes.
bool writeGif(const QString& path, const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() <= 256; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            colours.insert(line[x] | 0xff000000u);
    }
    if (colours.size() > 256) {
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = reduced(line[x]);
        }
    }
    QList<QRgb> palette;
    QHash<QRgb, int> index;
    QByteArray pixels;
    pixels.reserve(qsizetype(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb colour = line[x] | 0xff000000u;
            auto found = index.constFind(colour);
            if (found == index.constEnd()) {
                if (palette.size() == 256)
                    return false; // more colours than GIF holds
                found = index.insert(colour, int(palette.size()));
                palette.append(colour);
            }
            pixels.append(char(*found));
        }
    }
    auto put16 = [](QByteArray& out, int value) { out.append(char(value & 0xff)).append(char(value >> 8)); };
    QByteArray gif("GIF89a");
    put16(gif, image.width());
    put16(gif, image.height());
    // Packed field: global table present, 8-bit colour resolution, unsorted, size field 7, giving
    // 2^(7+1) = 256 entries; then background index 0 and no aspect ratio.
    gif.append(char(0xf7)).append(char(0)).append(char(0)); // a global palette of 256 entries
    for (int i = 0; i < 256; ++i) {
        const QRgb colour = i < palette.size() ? palette[i] : 0;
        gif.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    }
    gif.append(char(0x2c));
    put16(gif, 0);
    put16(gif, 0);
    put16(gif, image.width());
    put16(gif, image.height());
    gif.append(char(0));
    // Clear is then 256, end 257 and the first free table code 258.
    gif.append(char(8)); // the LZW minimum code size: codes of 9 bits
    QByteArray codes;
    quint32 bits = 0;
    int count = 0;
    // Packs 9-bit codes least significant bit first. Fewer than 8 bits are left over before each
    // code, so `bits` never needs more than 17.
    auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 9;
        while (count >= 8) {
            codes.append(char(bits & 0xff));
            bits >>= 8;
            count -= 8;
        }
    };
    const int clear = 256, end = 257;
    for (qsizetype i = 0; i < pixels.size(); ++i) {
        // After a clear, each code but the first makes a decoder add one table entry from 258 on.
        // With 254 codes that is 253 entries, so the next free code reaches at most 511 and the
        // code width never grows past 9 bits.
        if (i % 254 == 0)
            put(clear);
        put(quint8(pixels[i]));
    }
    put(end);
    if (count > 0)
        codes.append(char(bits & 0xff));
    // The LZW data goes out as sub-blocks of at most 255 bytes, each prefixed with its length; 600
    // bytes become blocks of 255, 255 and 90.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        gif.append(char(block.size())).append(block);
    }
    gif.append(char(0)).append(char(0x3b));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size() && file.flush();
}

} // namespace

QImage make(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The default colour (200, 100, 50) gets a 32 × 24 quarter of (55, 155, 205). With a width or
    // height of 1, the quarter is empty.
    painter.fillRect(0, 0, width / 2, height / 2, QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue()));
    return image;
}

bool write(const QString& path, const char* format, QColor colour, int width, int height)
{
    return write(path, format, make(colour, width, height));
}

bool write(const QString& path, const char* format, const QImage& image)
{
    if (qstrcmp(format, "GIF") == 0)
        return writeGif(path, image);
    return image.save(path, format, 95);
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace TestPictures
