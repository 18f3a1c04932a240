#include "../wallpaper/BitmapReader.h"
#include "PictureStep.h"
#include "RootWindow.h"
#include "TestPictures.h"

#include "core/library/LibraryCopy.h"
#include "core/library/Picture.h"
#include "core/library/PictureFormats.h"
#include "core/wallpaper/Wallpaper.h"
#include "platform/linux/X11RootWallpaper.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The pictures people have, from the file on disk through the library to "Tapestrel.bmp" and the root window of a
// private Xvfb (1280 × 800). The image readers are the machine's own: a missing plugin fails these tests.
namespace {

const QSize pictureSize(320, 200); // the screen's shape, so the root shows it at four times, unscaled in shape

// Three upright bands: what a picture holds in each, and what the desktop must show there.
struct Band {
    QColor held;
    QColor shown;
};
const Band bands[] = {
    {QColor(200, 100, 50), QColor(200, 100, 50)},
    {QColor(40, 180, 240, 128), QColor(20, 90, 120)}, // half transparent: half its colour over black
    {QColor(255, 255, 255, 0), QColor(0, 0, 0)},      // fully transparent: the white kept under it must not show
};

int bandCentre(int band, int width) { return (2 * band + 1) * width / 6; }

QImage bandsPicture(bool transparent)
{
    // Pixel by pixel, as a painter would keep nothing of a colour under full transparency.
    QImage image(pictureSize, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const Band& band = bands[x * 3 / image.width()];
            row[x] = transparent ? band.held.rgba() : band.shown.rgb();
        }
    }
    return image;
}

QString colourFault(const QString& where, QColor got, QColor want, int tolerance)
{
    if (TestPictures::near(got, want, tolerance))
        return QString();
    return QStringLiteral("%1 is %2, not %3").arg(where, got.name(), want.name());
}

} // namespace

class TestPictureFormats : public QObject {
    Q_OBJECT
private slots:
    void theReadersHereDecideWhatIsTaken_data();
    void theReadersHereDecideWhatIsTaken();
    void theDialogOffersTheClassicFilterFirstThenEveryPicture();
    void addedPicturesApplyWithTheirPixels_data();
    void addedPicturesApplyWithTheirPixels();
    void whatCannotBeShownIsRefused_data();
    void whatCannotBeShownIsRefused();
    void picturesFarFromTheScreensShapeAreShownInBoundedMemory_data();
    void picturesFarFromTheScreensShapeAreShownInBoundedMemory();
};

void TestPictureFormats::theReadersHereDecideWhatIsTaken_data()
{
    QTest::addColumn<QByteArray>("format"); // as QImageReader::format() names it
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<bool>("taken");
    QTest::newRow("JPEG, under all its names")
        << QByteArray("jpeg") << QStringList{"*.jpg", "*.jpeg", "*.jpe", "*.jfif"} << true;
    QTest::newRow("BMP") << QByteArray("bmp") << QStringList{"*.bmp"} << true;
    QTest::newRow("GIF") << QByteArray("gif") << QStringList{"*.gif"} << true;
    QTest::newRow("PNG") << QByteArray("png") << QStringList{"*.png"} << true;
    QTest::newRow("WebP") << QByteArray("webp") << QStringList{"*.webp"} << true;
    QTest::newRow("TIFF, under both its names") << QByteArray("tiff") << QStringList{"*.tif", "*.tiff"} << true;
    QTest::newRow("SVG drawings, which are not pixels") << QByteArray("svg") << QStringList{"*.svg"} << false;
    QTest::newRow("compressed SVG drawings") << QByteArray("svgz") << QStringList{"*.svgz"} << false;
    QTest::newRow("MNG, only ever an animation") << QByteArray("mng") << QStringList{"*.mng"} << false;
}

void TestPictureFormats::theReadersHereDecideWhatIsTaken()
{
    QFETCH(QByteArray, format);
    QFETCH(QStringList, patterns);
    QFETCH(bool, taken);
    // The left-out ones must be there to be left out, or the row proves nothing.
    QVERIFY2(QImageReader::supportedImageFormats().contains(format),
             qPrintable(QStringLiteral("no image reader for %1 here").arg(QString::fromLatin1(format))));
    const PictureFormats& formats = PictureFormats::installed();
    QCOMPARE(formats.takes(format), taken);
    QCOMPARE(formats.takes(format.toUpper()), taken);
    for (const QString& pattern : patterns)
        QVERIFY2(formats.patterns().contains(pattern) == taken, qPrintable(pattern));
}

void TestPictureFormats::theDialogOffersTheClassicFilterFirstThenEveryPicture()
{
    const PictureFormats& formats = PictureFormats::installed();
    const QStringList filters = formats.dialogFilters();
    QCOMPARE(filters.size(), 2);
    QCOMPARE(filters[0], QString("Supported Picture Files (JPEG, BMP, GIF) (*.jpg *.jpeg *.jpe *.jfif *.bmp *.gif)"));
    QVERIFY2(filters[1].startsWith("All Pictures (*.jpg *.bmp *.gif *.") && filters[1].endsWith(')'),
             qPrintable(filters[1]));
    const QStringList offered = filters[1].mid(14).chopped(1).split(' ');
    QCOMPARE(offered, formats.patterns());
    QCOMPARE(QSet<QString>(offered.begin(), offered.end()).size(), offered.size()); // each once
    for (const QString& pattern : offered)
        QVERIFY2(pattern.startsWith("*.") && pattern == pattern.toLower() && !pattern.contains("svg"),
                 qPrintable(pattern));
    for (const char* name : {"JPEG", "BMP", "GIF", "PNG", "TIFF", "WebP"})
        QVERIFY2(formats.names().contains(QLatin1String(name)), qPrintable(formats.names()));
    QVERIFY2(!formats.names().contains("SVG"), qPrintable(formats.names()));
}

void TestPictureFormats::addedPicturesApplyWithTheirPixels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // as Qt's writer names it
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("tolerance");
    // clang-format off
    QTest::newRow("a PNG") << "shot.png" << QByteArray("png") << 100 << false << 0;
    QTest::newRow("a PNG with half and fully transparent parts") << "shot.png" << QByteArray("png") << 100 << true << 1;
    QTest::newRow("a PNG of 16 bits a channel with transparent parts")
        << "deep.png" << QByteArray("png16") << 100 << true << 1;
    QTest::newRow("a palette PNG with half and fully transparent colours")
        << "icon.png" << QByteArray("png8") << 100 << true << 1;
    QTest::newRow("a lossless WebP") << "download.webp" << QByteArray("webp") << 100 << false << 0;
    QTest::newRow("a lossless WebP with transparent parts") << "download.webp" << QByteArray("webp") << 100 << true << 1;
    QTest::newRow("a lossy WebP") << "download.webp" << QByteArray("webp") << 80 << false << 8;
    QTest::newRow("a TIFF") << "scan.tif" << QByteArray("tiff") << 100 << false << 0;
    QTest::newRow("a TIFF with transparent parts") << "scan.tiff" << QByteArray("tiff") << 100 << true << 1;
    QTest::newRow("a JPEG named .jpeg") << "photo.jpeg" << QByteArray("jpeg") << 95 << false << 8;
    QTest::newRow("a JPEG named .jpe") << "photo.jpe" << QByteArray("jpeg") << 95 << false << 8;
    QTest::newRow("a WebP named .png: the bytes decide") << "odd.png" << QByteArray("webp") << 100 << true << 1;
    // clang-format on
}

void TestPictureFormats::addedPicturesApplyWithTheirPixels()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(int, quality);
    QFETCH(bool, transparent);
    QFETCH(int, tolerance);
    QTemporaryDir outside;
    QTemporaryDir program;
    const QString library = program.filePath("Images");
    const QString source = outside.filePath(name);

    QImage image = bandsPicture(transparent);
    const QByteArray layout = format;
    if (layout == "png16") {
        image.convertTo(QImage::Format_RGBA64);
        format = "png";
    } else if (layout == "png8") {
        QList<QRgb> palette;
        for (const Band& band : bands)
            palette << band.held.rgba();
        image = image.convertToFormat(QImage::Format_Indexed8, palette);
        format = "png";
    }
    QImageWriter writer(source, format);
    writer.setQuality(quality);
    QVERIFY2(writer.write(image), qPrintable(writer.errorString()));
    if (layout == "png8") // a palette, and the opacity of its colours in a chunk of its own
        QVERIFY(TestPictures::readBytes(source).contains("PLTE") && TestPictures::readBytes(source).contains("tRNS"));

    // Added as the window adds it: checked, then copied into the library byte for byte.
    QString error;
    const std::optional<Picture> checked = LibraryCopy::readPicture(source, &error);
    QVERIFY2(checked, qPrintable(error));
    LibraryCopy copy(library);
    QCOMPARE(copy.copyIn(*checked, name).outcome, LibraryCopy::Outcome::Copied);
    QCOMPARE(TestPictures::readBytes(library + u'/' + name), TestPictures::readBytes(source));

    const std::optional<Picture> picture = Picture::fromFile(library + u'/' + name, &error);
    QVERIFY2(picture, qPrintable(error));
    QCOMPARE(picture->size(), pictureSize);

    // The preview shows what the desktop will, at the window's own size (no whole fraction of the picture's).
    const QImage preview = picture->decodeScaled(QSize(136, 136), &error);
    QVERIFY2(!preview.isNull(), qPrintable(error));
    QVERIFY(!preview.hasAlphaChannel());

    // Applied as "Set Wall Paper" applies it, to the plain X root.
    X11RootWallpaper root(qgetenv("DISPLAY"));
    const QString bitmap = program.filePath("user-data/Tapestrel.bmp");
    Wallpaper wallpaper(bitmap, root);
    std::optional<Wallpaper::Done> outcome;
    connect(&wallpaper, &Wallpaper::finished, this, [&](const Wallpaper::Done& done) { outcome = done; });
    wallpaper.set(*picture);
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
    QVERIFY2(outcome->ok(), qPrintable(outcome->problem()));

    BitmapReader bmp(bitmap);
    QVERIFY(bmp.isValid());
    const QString header = headerFault(bmp, pictureSize);
    QVERIFY2(header.isEmpty(), qPrintable(header));
    const QImage screen = RootWindow::grab();
    QCOMPARE(screen.size(), QSize(1280, 800));
    QStringList faults;
    for (int band = 0; band < 3; ++band) {
        const QColor want = bands[band].shown;
        const QString which = QStringLiteral("band %1").arg(band + 1);
        for (int y : {10, pictureSize.height() / 2, pictureSize.height() - 10}) {
            faults << colourFault(which + QStringLiteral(" of the bitmap at row %1").arg(y),
                                  bmp.pixel(bandCentre(band, pictureSize.width()), y), want, tolerance);
        }
        const QColor previewed = preview.pixelColor(bandCentre(band, preview.width()), preview.height() / 2);
        faults << colourFault(which + QStringLiteral(" of the preview"), previewed, want, tolerance);
        faults << colourFault(which + QStringLiteral(" of the preview, against the bitmap,"), previewed,
                              bmp.pixel(bandCentre(band, pictureSize.width()), pictureSize.height() / 2), tolerance);
        faults << colourFault(which + QStringLiteral(" of the root window"),
                              screen.pixelColor(bandCentre(band, screen.width()), screen.height() / 2), want, tolerance);
    }
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void TestPictureFormats::whatCannotBeShownIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said"); // what the message says of the cause
    const QString notReadable = "is not a picture Tapestrel can read";
    // clang-format off
    QTest::newRow("an SVG drawing") << "logo.svg" << "svg" << "is in the SVG format";
    QTest::newRow("an SVG drawing named .png: the bytes decide") << "logo.png" << "svg"
                                                                 << "is in the SVG format";
    QTest::newRow("words named .webp") << "notes.webp" << "text" << notReadable;
    QTest::newRow("a PNG cut short in its pixels") << "shot.png" << "cut png" << "cannot be read as a picture";
    QTest::newRow("a PNG cut short in its header") << "shot.png" << "cut png header" << notReadable;
    QTest::newRow("a TIFF cut short, its directory at the end lost") << "scan.tiff" << "cut tiff" << notReadable;
    QTest::newRow("a WebP cut short") << "download.webp" << "cut webp" << "cannot be read as a picture";
    // clang-format on
}

void TestPictureFormats::whatCannotBeShownIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir outside;
    const QString source = outside.filePath(name);
    // Noise, so the pictures are large enough to cut inside their pixels.
    QImage noise(pictureSize, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x * 7 ^ y * 13) % 256));
    // The picture's first `kept` bytes, or the first half of it.
    auto cut = [&](const char* format, qsizetype kept = -1) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, format).write(noise);
        return TestPictures::writeBytes(source, bytes.left(kept < 0 ? bytes.size() / 2 : kept));
    };
    if (kind == "svg") {
        QVERIFY(QImageReader::supportedImageFormats().contains("svg")); // else the row proves nothing
        QVERIFY(TestPictures::writeBytes(source, "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                                 "width=\"320\" height=\"200\"><rect width=\"320\" height=\"200\" "
                                                 "fill=\"red\"/></svg>\n"));
        QVERIFY(QImageReader(source).canRead()); // Qt itself would render it
    } else if (kind == "text") {
        QVERIFY(TestPictures::writeBytes(source, "a list of things to do\n"));
    } else if (kind == "cut png") {
        QVERIFY(cut("png"));
    } else if (kind == "cut png header") {
        QVERIFY(cut("png", 20)); // the signature and half the header chunk
    } else if (kind == "cut tiff") {
        QVERIFY(cut("tiff"));
    } else if (kind == "cut webp") {
        QVERIFY(cut("webp"));
    }
    QString error;
    const std::optional<Picture> read = LibraryCopy::readPicture(source, &error);
    QVERIFY2(!read, qPrintable(QStringLiteral("taken as %1").arg(QString::fromLatin1(read ? read->format() : ""))));
    QVERIFY2(error.contains(name), qPrintable(error));
    QVERIFY2(error.contains(said), qPrintable(error));
}

void TestPictureFormats::picturesFarFromTheScreensShapeAreShownInBoundedMemory_data()
{
    QTest::addColumn<QSize>("size");
    // Under the pixel limit, and a few hundred kilobytes as PNG files; filling the screen with the whole of one
    // would take a picture of gigabytes.
    QTest::newRow("268 × 1,000,000 pixels") << QSize(268, 1000000);
    QTest::newRow("1,000,000 × 268 pixels") << QSize(1000000, 268);
}

void TestPictureFormats::picturesFarFromTheScreensShapeAreShownInBoundedMemory()
{
    QFETCH(QSize, size);
    const bool tall = size.height() > size.width();
    const QColor rest(200, 0, 0);
    const QColor first(0, 160, 0);   // the left half of the middle of a tall picture, the top half of a wide one
    const QColor second(0, 0, 200);  // the other half
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("strip.png"));
    {
        // A palette picture: a byte a pixel decoded, as small as such a picture gets.
        QImage strip(size, QImage::Format_Indexed8);
        QVERIFY(!strip.isNull());
        strip.setColorTable({rest.rgb(), first.rgb(), second.rgb()});
        strip.fill(0);
        // The middle 2000 rows (or columns), which hold all that the screen shows of it, in two halves.
        const int middle = std::max(size.width(), size.height()) / 2;
        for (int y = 0; y < strip.height(); ++y) {
            uchar* row = strip.scanLine(y);
            for (int x = 0; x < strip.width(); ++x) {
                const int along = tall ? y : x;
                const int across = tall ? x : y;
                const int acrossSize = tall ? size.width() : size.height();
                if (along >= middle - 1000 && along < middle + 1000)
                    row[x] = across < acrossSize / 2 ? 1 : 2;
            }
        }
        QVERIFY(strip.save(source, "PNG"));
    }
    QVERIFY2(QFileInfo(source).size() < 1 << 20, qPrintable(QString::number(QFileInfo(source).size())));

    // Read, previewed, written as the bitmap and shown on the root: as "Set Wall Paper" does, in a process whose
    // memory is bounded. Decoded whole, the picture takes a byte a pixel (256 MiB); anything near the screen's
    // shape and size besides takes far less than the rest of the bound.
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    const PictureStep::Outcome step =
        PictureStep::run(QStringLiteral(PICTURE_STEP), {QStringLiteral("wallpaper"), source, bitmap}, 240000);
    QFile::remove(bitmap); // some hundreds of megabytes
    QVERIFY2(step.finished && step.exitCode == 0, qPrintable(step.output));
    QVERIFY2(step.grewKib > 0 && step.grewKib < 400 * 1024, qPrintable(step.output));
    const QString preview =
        QStringLiteral("preview: 136x136 %1 %2 %3").arg(rest.red()).arg(rest.green()).arg(rest.blue());
    QVERIFY2(step.output.contains(preview), qPrintable(step.output));

    const QImage screen = RootWindow::grab();
    QCOMPARE(screen.size(), QSize(1280, 800));
    // The middle of the picture, its two halves side by side (or one above the other) as in the picture.
    const QList<QPoint> firstHalf = tall ? QList<QPoint>{{10, 10}, {320, 400}, {600, 790}}
                                         : QList<QPoint>{{10, 10}, {640, 200}, {1270, 380}};
    const QList<QPoint> secondHalf = tall ? QList<QPoint>{{680, 10}, {960, 400}, {1270, 790}}
                                          : QList<QPoint>{{10, 420}, {640, 600}, {1270, 790}};
    QStringList faults;
    for (const QPoint& at : firstHalf)
        faults << colourFault(QStringLiteral("the root at (%1, %2)").arg(at.x()).arg(at.y()), screen.pixelColor(at),
                              first, 2);
    for (const QPoint& at : secondHalf)
        faults << colourFault(QStringLiteral("the root at (%1, %2)").arg(at.x()).arg(at.y()), screen.pixelColor(at),
                              second, 2);
    faults.removeAll(QString());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

QTEST_MAIN(TestPictureFormats)
#include "tst_PictureFormats.moc"
