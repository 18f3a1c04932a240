#include "BitmapReader.h"
#include "TestPictures.h"

#include "core/library/LibraryCopy.h"
#include "core/library/Picture.h"
#include "core/wallpaper/JpegBitmap.h"
#include "core/wallpaper/WallpaperBitmap.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace {

// Smooth ramps across and down, under a checkerboard: a row or column out of place, turned or mirrored, shows.
QImage ramps(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / qMax(1, size.width() - 1), y * 255 / qMax(1, size.height() - 1),
                                (x / 8 + y / 8) % 2 ? 200 : 40));
    return image;
}

// An EXIF block naming `orientation`, put right after the JPEG's start marker, where cameras put it.
QByteArray withOrientation(QByteArray jpeg, int orientation)
{
    const char app1[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0,     'M', 'M', 0, 42, 0, 0, 0, 8,
                         0,      1,      1, 18, 0,  3,   0,   0,   0, 1, 0, char(orientation), 0, 0, 0, 0, 0, 0};
    return jpeg.insert(2, app1, sizeof app1);
}

QByteArray encoded(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// Where a JPEG's first marker `marker` starts (0xFF then `marker`), or -1.
qsizetype jpegMarker(const QByteArray& jpeg, quint8 marker, int occurrence = 1)
{
    for (qsizetype at = 2; at + 4 <= jpeg.size();) {
        const quint8 kind = quint8(jpeg[at + 1]);
        if (kind == marker && --occurrence == 0)
            return at;
        if (kind == 0xDA) { // entropy-coded data follows: skip to the next marker that is not a stuffed byte
            for (at += 2; at + 1 < jpeg.size() && !(quint8(jpeg[at]) == 0xFF && quint8(jpeg[at + 1]) != 0 &&
                                                    (quint8(jpeg[at + 1]) < 0xD0 || quint8(jpeg[at + 1]) > 0xD7));
                 ++at) {
            }
            continue;
        }
        at += 2 + (quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]));
    }
    return -1;
}

void putBigEndian16(QByteArray& bytes, qsizetype at, int value)
{
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

void putLittleEndian(QByteArray& bytes, qsizetype at, qint64 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

QByteArray jpegClaiming(QSize size)
{
    QByteArray jpeg = encoded(ramps(QSize(16, 16)), "jpeg");
    const qsizetype frame = jpegMarker(jpeg, 0xC0);
    putBigEndian16(jpeg, frame + 5, size.height());
    putBigEndian16(jpeg, frame + 7, size.width());
    return jpeg;
}

void putBigEndian32(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * (3 - i)));
}

// The CRC-32 that ends each PNG chunk, over its type and data; readers check it.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray pngClaiming(QSize size)
{
    QByteArray png = encoded(ramps(QSize(2, 2)), "png");
    // The header chunk: its length, "IHDR", width, height, five bytes more, then its CRC.
    putBigEndian32(png, 16, quint32(size.width()));
    putBigEndian32(png, 20, quint32(size.height()));
    putBigEndian32(png, 29, crc32(png.mid(12, 17)));
    return png;
}

QByteArray bitmapClaiming(QSize size)
{
    QByteArray bmp = encoded(ramps(QSize(2, 2)), "bmp");
    putLittleEndian(bmp, 18, size.width(), 4);
    putLittleEndian(bmp, 22, size.height(), 4);
    return bmp;
}

// A GIF gives its size twice: the logical screen, which readers allocate, and each frame's own, which Qt reports.
QByteArray gifClaiming(const QString& folder, QSize size, bool frameToo)
{
    const QString path = folder + QStringLiteral("/small.gif");
    if (!TestPictures::write(path, "GIF", ramps(QSize(2, 2))))
        return QByteArray();
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QByteArray gif = file.readAll();
    putLittleEndian(gif, 6, size.width(), 2);
    putLittleEndian(gif, 8, size.height(), 2);
    if (frameToo) {
        const qsizetype frame = gif.indexOf(',', 13);
        putLittleEndian(gif, frame + 5, size.width(), 2);
        putLittleEndian(gif, frame + 7, size.height(), 2);
    }
    return gif;
}

// A large smooth JPEG made a row at a time, so the test itself never holds the picture.
bool writeLargeJpeg(const QString& path, QSize size, int orientation)
{
    std::FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    if (orientation != 1) {
        const QByteArray app1 = withOrientation(QByteArray("\xFF\xD8", 2), orientation).mid(2 + 4);
        jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(app1.constData()),
                          unsigned(app1.size()));
    }
    std::vector<JSAMPLE> row(std::size_t(size.width()) * 3);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            row[std::size_t(x) * 3] = JSAMPLE(x * 255 / (size.width() - 1));
            row[std::size_t(x) * 3 + 1] = JSAMPLE(y * 255 / (size.height() - 1));
            row[std::size_t(x) * 3 + 2] = 128;
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(out) == 0;
}

// `bytes` as long as `length`, with zero bytes after its end, which readers never reach.
QByteArray paddedTo(QByteArray bytes, qint64 length)
{
    Q_ASSERT(length >= bytes.size());
    return bytes.append(QByteArray(length - bytes.size(), '\0'));
}

// A progressive JPEG with its last scan, a refinement of the brightness, repeated until it has `scans` scans.
QByteArray jpegOfScans(int scans)
{
    QByteArray jpeg = encoded(ramps(QSize(300, 200)), "jpeg", true);
    int written = 0;
    while (jpegMarker(jpeg, 0xDA, written + 1) > 0)
        ++written;
    const qsizetype last = jpegMarker(jpeg, 0xDA, written);
    const qsizetype end = jpeg.endsWith("\xFF\xD9") ? jpeg.size() - 2 : -1;
    if (written < 2 || last < 0 || end < last || scans < written)
        return QByteArray();
    const QByteArray scan = jpeg.mid(last, end - last);
    return jpeg.left(end) + scan.repeated(scans - written) + jpeg.mid(end);
}

QStringList leftovers(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("Tapestrel.bmp"));
    return names;
}

} // namespace

class TestWallpaperBitmap : public QObject {
    Q_OBJECT
private slots:
    void bitmapHoldsThePictureAtItsOwnSize_data();
    void bitmapHoldsThePictureAtItsOwnSize();
    void exifOrientationIsFollowed_data();
    void exifOrientationIsFollowed();
    void eightThousandPixelsSquareAreWritten_data();
    void eightThousandPixelsSquareAreWritten();
    void implausibleHeadersAreRefusedBeforeDecoding_data();
    void implausibleHeadersAreRefusedBeforeDecoding();
    void jpegsOfEndlessScansAreRefusedBeforeDecoding_data();
    void jpegsOfEndlessScansAreRefusedBeforeDecoding();
    void damagedJpegLeavesThePreviousBitmap();
    void leftoversOfAnInterruptedWriteAreClearedAfterAnHour();
    void aLinkInTheBitmapsPlaceIsReplacedNotFollowed();
#ifdef WRITE_BITMAP // the order of the system calls is read with strace, where the build has the writer for it
    void theDataReachesTheDiskBeforeItsName_data();
    void theDataReachesTheDiskBeforeItsName();
#endif

private:
    QTemporaryDir m_dir;
};

void TestWallpaperBitmap::bitmapHoldsThePictureAtItsOwnSize_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("tolerance");
    QTest::newRow("a JPEG") << QByteArray("JPEG") << QSize(64, 48) << 8;
    QTest::newRow("a BMP") << QByteArray("BMP") << QSize(64, 48) << 0;
    QTest::newRow("a GIF") << QByteArray("GIF") << QSize(64, 48) << 0;
    QTest::newRow("a PNG, through the general path") << QByteArray("PNG") << QSize(64, 48) << 0;
    QTest::newRow("a JPEG whose rows need padding") << QByteArray("JPEG") << QSize(63, 47) << 8;
    QTest::newRow("a BMP whose rows need padding") << QByteArray("BMP") << QSize(7, 5) << 0;
    QTest::newRow("a single pixel") << QByteArray("BMP") << QSize(1, 1) << 0;
    QTest::newRow("a JPEG of many row bands, the last one short") << QByteArray("JPEG") << QSize(1000, 1300) << 8;
    QTest::newRow("a PNG of many row bands, the last one short") << QByteArray("PNG") << QSize(1000, 1300) << 0;
}

void TestWallpaperBitmap::bitmapHoldsThePictureAtItsOwnSize()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(int, tolerance);
    const QString source = m_dir.filePath(QStringLiteral("source.") + QString::fromLatin1(format).toLower());
    QVERIFY(TestPictures::write(source, format.constData(), ramps(size)));
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(source, &error);
    QVERIFY2(picture, qPrintable(error));

    const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    const QString target = folder + QStringLiteral("/Tapestrel.bmp");
    QVERIFY2(WallpaperBitmap::write(*picture, target, &error), qPrintable(error));

    BitmapReader bmp(target);
    QVERIFY(bmp.isValid());
    const QString header = headerFault(bmp, size);
    QVERIFY2(header.isEmpty(), qPrintable(header));
    const QString pixels = pixelFault(bmp, expectedPixels(source), tolerance);
    QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
    QCOMPARE(leftovers(folder), QStringList());
}

void TestWallpaperBitmap::exifOrientationIsFollowed_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("upright") << 1;
    QTest::newRow("mirrored") << 2;
    QTest::newRow("upside down") << 3;
    QTest::newRow("flipped top to bottom") << 4;
    QTest::newRow("mirrored across the diagonal") << 5;
    QTest::newRow("turned a quarter clockwise") << 6;
    QTest::newRow("mirrored across the other diagonal") << 7;
    QTest::newRow("turned a quarter anticlockwise") << 8;
}

void TestWallpaperBitmap::exifOrientationIsFollowed()
{
    QFETCH(int, orientation);
    const QString source = m_dir.filePath(QStringLiteral("turned-%1.jpg").arg(orientation));
    QVERIFY(TestPictures::writeBytes(source, withOrientation(encoded(ramps(QSize(40, 24)), "jpeg"), orientation)));
    const QImage expected = expectedPixels(source);
    QCOMPARE(expected.size(), orientation > 4 ? QSize(24, 40) : QSize(40, 24));

    QString error;
    const std::optional<Picture> picture = Picture::fromFile(source, &error);
    QVERIFY2(picture, qPrintable(error));
    const QString target = m_dir.filePath(QStringLiteral("turned-%1/Tapestrel.bmp").arg(orientation));
    QVERIFY2(WallpaperBitmap::write(*picture, target, &error), qPrintable(error));
    BitmapReader bmp(target);
    const QString header = headerFault(bmp, expected.size());
    QVERIFY2(header.isEmpty(), qPrintable(header));
    const QString pixels = pixelFault(bmp, expected, 8);
    QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
}

void TestWallpaperBitmap::eightThousandPixelsSquareAreWritten_data()
{
    QTest::addColumn<int>("orientation");
    QTest::newRow("upright, decoded straight into the file") << 1;
    // Over Qt's default limit of 128 MB for one decoded picture.
    QTest::newRow("turned a quarter, decoded whole by Qt") << 6;
}

void TestWallpaperBitmap::eightThousandPixelsSquareAreWritten()
{
    QFETCH(int, orientation);
    const QSize size(8192, 8192);
    const QString source = m_dir.filePath(QStringLiteral("large-%1.jpg").arg(orientation));
    QVERIFY(writeLargeJpeg(source, size, orientation));
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(source, &error);
    QVERIFY2(picture, qPrintable(error));
    const QString target = m_dir.filePath(QStringLiteral("large-%1/Tapestrel.bmp").arg(orientation));
    QVERIFY2(WallpaperBitmap::write(*picture, target, &error), qPrintable(error));

    BitmapReader bmp(target);
    const QString header = headerFault(bmp, size);
    QVERIFY2(header.isEmpty(), qPrintable(header));
    // A quarter turn clockwise brings the left column to the top row.
    const auto colourAt = [&](int x, int y) {
        const int sx = orientation == 6 ? y : x;
        const int sy = orientation == 6 ? size.width() - 1 - x : y;
        return QColor(sx * 255 / (size.width() - 1), sy * 255 / (size.height() - 1), 128);
    };
    const QPoint spots[] = {{0, 0}, {8191, 0}, {0, 8191}, {8191, 8191}, {4096, 2048}, {1000, 7000}};
    for (const QPoint& spot : spots)
        QVERIFY2(TestPictures::near(bmp.pixel(spot.x(), spot.y()), colourAt(spot.x(), spot.y()), 6),
                 qPrintable(QStringLiteral("pixel (%1, %2) is %3, not %4")
                                .arg(spot.x())
                                .arg(spot.y())
                                .arg(bmp.pixel(spot.x(), spot.y()).name(), colourAt(spot.x(), spot.y()).name())));
    QFile::remove(target);
    QFile::remove(source);
}

void TestWallpaperBitmap::implausibleHeadersAreRefusedBeforeDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("refusal"); // empty: the picture is accepted
    QTest::newRow("a JPEG claiming 16384 × 16384 in a few hundred bytes")
        << jpegClaiming(QSize(16384, 16384)) << QStringLiteral("more than its");
    QTest::newRow("a JPEG claiming more pixels than 2^28") << jpegClaiming(QSize(20000, 20000))
                                                           << QStringLiteral("far more than any screen");
    QTest::newRow("a bitmap claiming 16000 × 16000 in a few dozen bytes")
        << bitmapClaiming(QSize(16000, 16000)) << QStringLiteral("more than its");
    QTest::newRow("a GIF claiming 16000 × 16000 in a few dozen bytes")
        << gifClaiming(m_dir.path(), QSize(16000, 16000), true) << QStringLiteral("more than its");
    QTest::newRow("a GIF screen claiming 16000 × 16000 around a small frame")
        << gifClaiming(m_dir.path(), QSize(16000, 16000), false) << QStringLiteral("more than its");
    QTest::newRow("a GIF screen claiming more pixels than 2^28")
        << gifClaiming(m_dir.path(), QSize(65535, 65535), false) << QStringLiteral("far more than any screen");
    // At the edge of what a file's length can hold, for each format that has a floor: the fewest bytes that hold
    // the claim, and one byte fewer. JPEG spends at least a bit on each 8 × 8 block; a 12-bit GIF code stands for
    // at most 4096 pixels; a PNG byte holds at most 8 pixels, and deflate packs at most 1032 bytes in one; a plain
    // bitmap holds its rows as they are, and its last row may be cut short.
    const QSize photo(4000, 3000);
    const qint64 pixels = qint64(photo.width()) * photo.height();
    const QSize square(10000, 10000);
    const qint64 squarePixels = qint64(square.width()) * square.height();
    const QByteArray bitmap = bitmapClaiming(QSize(1000, 1000));
    const qint64 bitmapRow = (1000 * qint64(bitmap.at(28)) + 31) / 32 * 4; // the header's bits a pixel
    struct Edge {
        QString claim;
        QByteArray bytes;
        qint64 fewest;
    };
    const Edge edges[] = {
        {"a JPEG claiming 4000 × 3000", jpegClaiming(photo), (pixels + 8 * 64 - 1) / (8 * 64)},
        {"a GIF claiming 4000 × 3000", gifClaiming(m_dir.path(), photo, true),
         (pixels * 12 + 8 * 4096 - 1) / (8 * 4096)},
        {"a PNG claiming 10000 × 10000", pngClaiming(square), (squarePixels + 8 * 1032 - 1) / (8 * 1032)},
        {"a bitmap claiming 1000 × 1000", bitmap, bitmapRow * 999},
    };
    for (const Edge& edge : edges) {
        QTest::addRow("%s in the fewest bytes that hold it is accepted", qPrintable(edge.claim))
            << paddedTo(edge.bytes, edge.fewest) << QString();
        QTest::addRow("%s in one byte fewer is refused", qPrintable(edge.claim))
            << paddedTo(edge.bytes, edge.fewest - 1) << QStringLiteral("more than its");
    }
    QTest::newRow("a PNG claiming 16000 × 16000 in a few dozen bytes")
        << pngClaiming(QSize(16000, 16000)) << QStringLiteral("more than its");
    QImage solid(4096, 4096, QImage::Format_RGB32);
    solid.fill(QColor(10, 60, 120));
    QTest::newRow("a real one-colour JPEG, packed as tight as JPEG goes, is accepted")
        << encoded(solid, "jpeg", true) << QString();
    QTest::newRow("a real one-colour PNG is accepted") << encoded(solid, "png") << QString();
}

void TestWallpaperBitmap::implausibleHeadersAreRefusedBeforeDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, refusal);
    QVERIFY(!bytes.isEmpty());
    QString error;
    const std::optional<Picture> picture = Picture::fromBytes(bytes, QStringLiteral("claim.pic"), &error);
    if (refusal.isEmpty()) {
        QVERIFY2(picture, qPrintable(error));
        return;
    }
    QVERIFY(!picture);
    QVERIFY2(error.startsWith(QLatin1String("claim.pic claims to be")) && error.contains(refusal), qPrintable(error));
}

void TestWallpaperBitmap::jpegsOfEndlessScansAreRefusedBeforeDecoding_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<bool>("refused");
    // Each scan is another pass of the decoder over the whole picture: thousands of them keep it busy for minutes.
    QTest::newRow("a progressive JPEG as encoders write it") << 10 << false;
    QTest::newRow("a JPEG of 100 scans, ten times as many, is still taken") << 100 << false;
    QTest::newRow("a JPEG of 101 scans is refused") << 101 << true;
    QTest::newRow("a JPEG with a refinement scan repeated 3000 times is refused") << 3000 << true;
}

void TestWallpaperBitmap::jpegsOfEndlessScansAreRefusedBeforeDecoding()
{
    QFETCH(int, scans);
    QFETCH(bool, refused);
    const QByteArray jpeg = jpegOfScans(scans);
    QVERIFY(!jpeg.isEmpty());
    QCOMPARE(jpeg.count("\xFF\xDA"), scans);
    const QString source = m_dir.filePath(QStringLiteral("scans-%1.jpg").arg(scans));
    QVERIFY(TestPictures::writeBytes(source, jpeg));
    const QString refusal = QStringLiteral("scans-%1.jpg is a JPEG of more than 100 scans").arg(scans);

    // For the preview, the list, --set and "Add": before Qt's reader or the bitmap's decoder sees a byte.
    QString error;
    const std::optional<Picture> picture = Picture::fromFile(source, &error);
    QCOMPARE(!picture, refused);
    QVERIFY2(refused == error.startsWith(refusal), qPrintable(error));
    const std::optional<Picture> added = LibraryCopy::readPicture(source, &error);
    QCOMPARE(!added, refused);
    QVERIFY2(refused == error.startsWith(refusal), qPrintable(error));

    // The bitmap's decoder keeps to the same limit of its own, whoever hands it the bytes.
    const QString folder = m_dir.filePath(QStringLiteral("scans-%1").arg(scans));
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/Tapestrel.bmp");
    const JpegBitmap::Result written = JpegBitmap::write(reinterpret_cast<const std::uint8_t*>(jpeg.constData()),
                                                         std::size_t(jpeg.size()), target.toStdU16String(),
                                                         Picture::maxJpegScans);
    QCOMPARE(written.status, refused ? JpegBitmap::Status::Unreadable : JpegBitmap::Status::Written);
    QCOMPARE(QString::fromStdString(written.error), refused ? QStringLiteral("it has more than 100 scans") : QString());
    QCOMPARE(QFileInfo::exists(target), !refused);
    QCOMPARE(leftovers(folder), QStringList());
    if (!refused) {
        BitmapReader bmp(target);
        const QString pixels = pixelFault(bmp, expectedPixels(source), 8);
        QVERIFY2(pixels.isEmpty(), qPrintable(pixels));
    }
}

void TestWallpaperBitmap::damagedJpegLeavesThePreviousBitmap()
{
    const QString folder = m_dir.filePath(QStringLiteral("damaged"));
    const QString target = folder + QStringLiteral("/Tapestrel.bmp");
    QString error;
    const std::optional<Picture> good =
        Picture::fromBytes(encoded(ramps(QSize(32, 32)), "jpeg"), QStringLiteral("good.jpg"), &error);
    QVERIFY2(good && WallpaperBitmap::write(*good, target, &error), qPrintable(error));
    QFile previous(target);
    QVERIFY(previous.open(QIODevice::ReadOnly));
    const QByteArray before = previous.readAll();
    previous.close();

    // The header reads fine; the second scan of a progressive JPEG asks for coefficients past the last one, which
    // the decoder only finds once it reads on into the picture's data.
    QByteArray damaged = encoded(ramps(QSize(300, 200)), "jpeg", true);
    const qsizetype scan = jpegMarker(damaged, 0xDA, 2);
    QVERIFY(scan > 0);
    const int components = quint8(damaged[scan + 4]);
    damaged[scan + 5 + 2 * components] = char(70);
    const QString source = m_dir.filePath(QStringLiteral("damaged.jpg"));
    QVERIFY(TestPictures::writeBytes(source, damaged));
    const std::optional<Picture> picture = Picture::fromFile(source, &error);
    QVERIFY2(picture, qPrintable(error));

    QVERIFY(!WallpaperBitmap::write(*picture, target, &error));
    QVERIFY2(error.contains(QLatin1String("damaged.jpg cannot be read")), qPrintable(error));
    QVERIFY(previous.open(QIODevice::ReadOnly));
    QCOMPARE(previous.readAll(), before);
    QCOMPARE(leftovers(folder), QStringList());
}

void TestWallpaperBitmap::leftoversOfAnInterruptedWriteAreClearedAfterAnHour()
{
    const QString folder = m_dir.filePath(QStringLiteral("interrupted"));
    QVERIFY(QDir().mkpath(folder));
    const QString stale = folder + QStringLiteral("/.Tapestrel.bmp.0123456789abcdef.tmp");
    const QString recent = folder + QStringLiteral("/.Tapestrel.bmp.fedcba9876543210.tmp");
    const QString unrelated = folder + QStringLiteral("/.Tapestrel.bmp.notes");
    for (const QString& path : {stale, recent, unrelated})
        QVERIFY(TestPictures::writeBytes(path, "half a bitmap"));
    for (const QString& path : {stale, unrelated}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-2 * 3600), QFileDevice::FileModificationTime));
    }
    QString error;
    const std::optional<Picture> picture =
        Picture::fromBytes(encoded(ramps(QSize(8, 8)), "png"), QStringLiteral("small.png"), &error);
    QVERIFY2(picture && WallpaperBitmap::write(*picture, folder + QStringLiteral("/Tapestrel.bmp"), &error),
             qPrintable(error));
    QVERIFY(!QFileInfo::exists(stale));
    QVERIFY(QFileInfo::exists(recent)); // perhaps another Tapestrel writing right now
    QVERIFY(QFileInfo::exists(unrelated));
}

void TestWallpaperBitmap::aLinkInTheBitmapsPlaceIsReplacedNotFollowed()
{
#ifdef Q_OS_WIN
    QSKIP("QFile::link makes a shortcut on Windows, a file of another name");
#else
    // Someone who may write in the folder linked the wallpaper's name to a file of the user's.
    const QString folder = m_dir.filePath(QStringLiteral("linked"));
    const QString target = folder + QStringLiteral("/Tapestrel.bmp");
    const QString victim = m_dir.filePath(QStringLiteral("victim.txt"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(TestPictures::writeBytes(victim, "the user's own file"));
    QVERIFY(QFile::link(victim, target));
    QString error;
    const std::optional<Picture> picture =
        Picture::fromBytes(encoded(ramps(QSize(20, 10)), "png"), QStringLiteral("linked.png"), &error);
    QVERIFY2(picture && WallpaperBitmap::write(*picture, target, &error), qPrintable(error));
    QCOMPARE(TestPictures::readBytes(victim), QByteArray("the user's own file"));
    QVERIFY(!QFileInfo(target).isSymLink());
    BitmapReader bmp(target);
    QVERIFY(bmp.isValid());
    const QString header = headerFault(bmp, QSize(20, 10));
    QVERIFY2(header.isEmpty(), qPrintable(header));
    QCOMPARE(leftovers(folder), QStringList());
#endif
}

#ifdef WRITE_BITMAP
void TestWallpaperBitmap::theDataReachesTheDiskBeforeItsName_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("inject"); // strace's fault injection, empty for none
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("newBitmapInPlace");
    // A flush the disk refuses: as it happens when a USB stick is pulled, or delayed allocation finds no room.
    QTest::newRow("a JPEG's bitmap is flushed, renamed, then its folder flushed")
        << QByteArray("JPEG") << QString() << true << QString() << true;
    QTest::newRow("a PNG's bitmap is flushed, renamed, then its folder flushed")
        << QByteArray("PNG") << QString() << true << QString() << true;
    // The system's own words for the error, in the language it speaks.
    const QString ioError = QString::fromLocal8Bit(std::strerror(EIO));
    QTest::newRow("a refused flush of the data keeps the old bitmap")
        << QByteArray("JPEG") << "fsync:error=EIO:when=1" << false
        << "it cannot be written out to the disk: " + ioError << false;
    QTest::newRow("a refused flush of the folder is reported")
        << QByteArray("PNG") << "fsync:error=EIO:when=2" << false
        << "its folder cannot be written out to the disk: " + ioError << true;
}

void TestWallpaperBitmap::theDataReachesTheDiskBeforeItsName()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, inject);
    QFETCH(bool, written);
    QFETCH(QString, reason);
    QFETCH(bool, newBitmapInPlace);
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    QVERIFY2(!strace.isEmpty(), "strace is missing (scripts/install-deps.sh test-base installs it)");

    const QString folder = m_dir.filePath(QStringLiteral("durable %1").arg(QTest::currentDataTag()).left(40));
    const QString target = folder + QStringLiteral("/Tapestrel.bmp");
    QString error;
    const std::optional<Picture> old =
        Picture::fromBytes(encoded(ramps(QSize(16, 16)), "png"), QStringLiteral("old.png"), &error);
    QVERIFY2(old && WallpaperBitmap::write(*old, target, &error), qPrintable(error));
    const QByteArray before = TestPictures::readBytes(target);
    const QString source = m_dir.filePath(QStringLiteral("durable.") + QString::fromLatin1(format).toLower());
    QVERIFY(TestPictures::write(source, format.constData(), ramps(QSize(300, 200))));

    const QString log = folder + QStringLiteral(".strace");
    QStringList arguments{"-f", "-qq", "-y", "-s", "4096", "-o", log,
                          "-e", "trace=open,openat,fsync,fdatasync,rename,renameat,renameat2"};
    if (!inject.isEmpty())
        arguments << "-e"
                  << "inject=" + inject;
    QProcess writer;
    // LeakSanitizer cannot run under a tracer: in the sanitizer build the traced writer goes without it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    writer.setProcessEnvironment(environment);
    writer.start(strace, arguments << QString::fromUtf8(WRITE_BITMAP) << source << target);
    QVERIFY(writer.waitForFinished(60000));
    const QString said = QString::fromLocal8Bit(writer.readAllStandardOutput()).trimmed();
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == (written ? 0 : 1),
             qPrintable(said + QString::fromLocal8Bit(writer.readAllStandardError())));
    QVERIFY2(said.contains(reason), qPrintable(said));
    const QList<QByteArray> calls = TestPictures::readBytes(log).split('\n');

    // Each step as strace shows it, with file descriptors named by their paths: its line, or -1.
    const auto lineOf = [&calls](const QString& pattern) {
        const QRegularExpression call(pattern);
        for (qsizetype i = 0; i < calls.size(); ++i)
            if (call.match(QString::fromUtf8(calls[i])).hasMatch())
                return i;
        return qsizetype(-1);
    };
    const QString temporary =
        QRegularExpression::escape(folder + QStringLiteral("/.Tapestrel.bmp.")) + QStringLiteral("[0-9a-f]+\\.tmp");
    const qsizetype fileFlushed = lineOf(QStringLiteral("\\bf(data)?sync\\(\\d+<%1>\\)").arg(temporary));
    const qsizetype renamed = lineOf(
        QStringLiteral("\\brename(at2?)?\\(.*\"%1\",.*\"%2\"").arg(temporary, QRegularExpression::escape(target)));
    const qsizetype folderFlushed =
        lineOf(QStringLiteral("\\bf(data)?sync\\(\\d+<%1>\\)").arg(QRegularExpression::escape(folder)));
    const QByteArray trace = calls.join('\n');
    // The temporary file is made new, never opened through whatever someone put at its name first (a link).
    const QRegularExpression openedTemporary(QStringLiteral("\\bopen(at)?\\(.*\"%1\", ([A-Z_|]+)").arg(temporary));
    int opens = 0;
    for (const QByteArray& call : calls) {
        const QRegularExpressionMatch opened = openedTemporary.match(QString::fromUtf8(call));
        if (!opened.hasMatch())
            continue;
        ++opens;
        QVERIFY2(opened.captured(2).split(u'|').contains(QStringLiteral("O_EXCL")), call.constData());
    }
    QVERIFY2(opens >= 1, trace.constData());
    QVERIFY2(fileFlushed >= 0, trace.constData());
    if (newBitmapInPlace) {
        QVERIFY2(renamed > fileFlushed, trace.constData());
        QVERIFY2(folderFlushed > renamed, trace.constData());
    } else {
        QVERIFY2(renamed < 0 && folderFlushed < 0, trace.constData());
    }

    if (newBitmapInPlace) {
        BitmapReader bmp(target);
        QVERIFY(bmp.isValid());
        const QString header = headerFault(bmp, QSize(300, 200));
        QVERIFY2(header.isEmpty(), qPrintable(header));
    } else {
        QCOMPARE(TestPictures::readBytes(target), before);
    }
    QCOMPARE(leftovers(folder), QStringList());
}
#endif

QTEST_GUILESS_MAIN(TestWallpaperBitmap)
#include "tst_WallpaperBitmap.moc"
