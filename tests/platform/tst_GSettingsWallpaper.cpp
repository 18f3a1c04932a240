/*
 * Checks the setters that write through GSettings (GNOME, Budgie, Cinnamon and MATE) by reading
 * each setting back with a separate `gsettings get`. The helpers parse that output as a GVariant
 * string, decode URI values to file paths with GLib, and replace the bitmap through QSaveFile. The
 * tests check that each apply hands the desktop a fresh file beside the bitmap with the same bytes
 * and leaves only those two files. They also check that "none" picture options become "zoom", that
 * a missing bitmap changes nothing, and, end to end, that the form's Set button shows each chosen
 * picture.
 */
#include "MainFormFixture.h"
#include "TestPictures.h"

#include "platform/linux/GnomeWallpaper.h"
#include "ui/library/PictureList.h"

#include <QDir>
#include <QPushButton>
#include <QSaveFile>
#include <QTest>

#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

// Runs on the session's real settings backend: dconf behind a private session bus, or the keyfile backend. Every
// value is read back by `gsettings` in a process of its own, as the desktop would read it.
namespace {

// Returns the setting as plain text, or a marker string carrying gsettings' error output if the
// process fails or takes over 20 seconds, so a failed comparison prints the cause.
QString settingOf(const QString& schema, const QString& key)
{
    QProcess gsettings;
    // gsettings prints through the locale's charset: under the bare POSIX locale of a fresh machine every
    // non-ASCII letter of a path would come out as '?'.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    gsettings.setProcessEnvironment(environment);
    gsettings.start(QStringLiteral("gsettings"), {QStringLiteral("get"), schema, key});
    if (!gsettings.waitForFinished(20000) || gsettings.exitCode() != 0)
        return QStringLiteral("<gsettings failed: %1>").arg(QString::fromLocal8Bit(gsettings.readAllStandardError()));
    const QByteArray text = gsettings.readAllStandardOutput().trimmed();
    GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, text.constData(), nullptr, nullptr, nullptr);
    if (!value)
        return QStringLiteral("<not a string: %1>").arg(QString::fromUtf8(text));
    const QString result = QString::fromUtf8(g_variant_get_string(value, nullptr));
    // The parsed value is released once its text has been copied into a QString.
    g_variant_unref(value);
    return result;
}

// The file a setting names, decoded the way the desktop decodes it.
QString fileNamedBy(const QString& value, bool isUri)
{
    if (!isUri)
        return value;
    // g_filename_from_uri returns null for a value that is not a file URI, and the marker then
    // makes the comparison fail while showing the value. g_free accepts null.
    gchar* file = g_filename_from_uri(value.toUtf8().constData(), nullptr, nullptr);
    const QString result = file ? QFile::decodeName(file) : QStringLiteral("<not a file URI: %1>").arg(value);
    g_free(file);
    return result;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // Yields an empty QByteArray when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaced the way the program replaces it: written beside, then renamed into place.
bool writeBitmap(const QString& path, QColor colour)
{
    QSaveFile file(path);
    // Returns false if opening, encoding the 32×20 image or the commit fails. A QSaveFile that is
    // never committed drops its temporary file instead of touching the path.
    return file.open(QIODevice::WriteOnly) && TestPictures::make(colour, 32, 20).save(&file, "BMP") && file.commit();
}

// DISPLAY=:0 makes the environment look like an X session, leaving XDG_CURRENT_DESKTOP to choose
// which setter is built.
std::unique_ptr<WallpaperSetter> setterFor(const QString& currentDesktop)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), currentDesktop);
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    return makeWallpaperSetter(environment);
}

} // namespace

class TestGSettingsWallpaper : public QObject {
    Q_OBJECT
private slots:
    void eachApplyHandsTheDesktopANewNameForTheCurrentPicture_data();
    void eachApplyHandsTheDesktopANewNameForTheCurrentPicture();
    void aPictureSetToShowNothingIsMadeToFillTheScreen_data();
    void aPictureSetToShowNothingIsMadeToFillTheScreen();
    void aMissingBitmapIsReportedAndTheSettingStays();
    void setWallPaperMakesGnomeShowEachChosenPicture();
};

void TestGSettingsWallpaper::eachApplyHandsTheDesktopANewNameForTheCurrentPicture_data()
{
    // Each row names the schema and key the setter must write. darkKey is empty where no dark
    // variant is checked, and isUri is false for MATE, which stores a plain path.
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("darkKey");
    QTest::addColumn<bool>("isUri");
    QTest::newRow("GNOME, light and dark") << "GNOME"
                                           << "org.gnome.desktop.background"
                                           << "picture-uri"
                                           << "picture-uri-dark" << true;
    QTest::newRow("Budgie through GNOME's settings") << "Budgie:GNOME"
                                                     << "org.gnome.desktop.background"
                                                     << "picture-uri"
                                                     << "picture-uri-dark" << true;
    QTest::newRow("Cinnamon") << "X-Cinnamon"
                              << "org.cinnamon.desktop.background"
                              << "picture-uri"
                              << "" << true;
    QTest::newRow("MATE, by a plain path") << "MATE"
                                           << "org.mate.background"
                                           << "picture-filename"
                                           << "" << false;
}

void TestGSettingsWallpaper::eachApplyHandsTheDesktopANewNameForTheCurrentPicture()
{
    QFETCH(QString, currentDesktop);
    QFETCH(QString, schema);
    QFETCH(QString, key);
    QFETCH(QString, darkKey);
    QFETCH(bool, isUri);

    QTemporaryDir temporary;
    // Spaces, quotes, a per cent sign and letters outside ASCII must all survive the trip through a URI.
    const QString folder = temporary.filePath(QStringLiteral("walls 'été' & 100%"));
    QVERIFY(QDir().mkpath(folder));
    const QString bitmap = folder + QStringLiteral("/Tapestrel.bmp");
    const std::unique_ptr<WallpaperSetter> setter = setterFor(currentDesktop);

    QStringList handed;
    // Three applies in a row, each after replacing the bitmap, so reusing a name between
    // consecutive applies is caught.
    for (const QColor colour : {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200)}) {
        QVERIFY(writeBitmap(bitmap, colour));
        const WallpaperSetter::Result result = setter->apply(bitmap);
        QVERIFY2(result.ok, qPrintable(result.message));

        const QString value = settingOf(schema, key);
        if (isUri) {
            // Every character must be printable ASCII above space, so a raw space, apostrophe-free
            // check aside, or an unescaped 'é' fails: the folder name forces percent-encoding.
            QVERIFY2(value.startsWith(QLatin1StringView("file:///")), qPrintable(value));
            const bool escaped = std::all_of(value.cbegin(), value.cend(),
                                             [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
            QVERIFY2(escaped, qPrintable(value));
        }
        if (!darkKey.isEmpty())
            QCOMPARE(settingOf(schema, darkKey), value);
        const QString file = fileNamedBy(value, isUri);
        // The file handed over lives in the bitmap's own folder.
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY2(file != bitmap, "the desktop would keep showing its cached copy");
        // The handed file must match the bitmap just written byte for byte.
        QCOMPARE(bytesOf(file), bytesOf(bitmap));
        // Only the bitmap and the name the desktop holds are left.
        QStringList expected{QStringLiteral("Tapestrel.bmp"), QFileInfo(file).fileName()};
        expected.sort();
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
        if (!handed.isEmpty())
            QVERIFY2(value != handed.last(), qPrintable(value));
        handed.append(value);
    }
}

void TestGSettingsWallpaper::aPictureSetToShowNothingIsMadeToFillTheScreen_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("no picture becomes zoom") << "none"
                                             << "zoom";
    QTest::newRow("scaled is the user's choice") << "scaled"
                                                 << "scaled";
    QTest::newRow("spanned is the user's choice") << "spanned"
                                                  << "spanned";
}

void TestGSettingsWallpaper::aPictureSetToShowNothingIsMadeToFillTheScreen()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    // The starting value is written from this process, and g_settings_sync flushes it before the
    // separate gsettings process reads it back.
    GSettings* settings = g_settings_new("org.gnome.desktop.background");
    QVERIFY(g_settings_set_string(settings, "picture-options", before.toUtf8().constData()));
    g_settings_sync();
    g_object_unref(settings);
    QCOMPARE(settingOf("org.gnome.desktop.background", "picture-options"), before);

    QTemporaryDir folder;
    QVERIFY(writeBitmap(folder.filePath("Tapestrel.bmp"), Qt::darkCyan));
    // GnomeWallpaper is built directly, without the factory, so the row tests GNOME's handling
    // alone.
    const WallpaperSetter::Result result = GnomeWallpaper().apply(folder.filePath("Tapestrel.bmp"));
    QVERIFY2(result.ok, qPrintable(result.message));
    // Only "none" is changed, to "zoom"; any other value is left as the user set it.
    QCOMPARE(settingOf("org.gnome.desktop.background", "picture-options"), after);
}

void TestGSettingsWallpaper::aMissingBitmapIsReportedAndTheSettingStays()
{
    // Records the current picture-uri, then applies a bitmap that was never written. The apply
    // must fail, name the path, leave the setting as it was and create no file in the folder.
    const QString before = settingOf("org.gnome.desktop.background", "picture-uri");
    QTemporaryDir folder;
    const QString bitmap = folder.filePath("Tapestrel.bmp");
    const WallpaperSetter::Result result = GnomeWallpaper().apply(bitmap);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(bitmap), qPrintable(result.message));
    QCOMPARE(settingOf("org.gnome.desktop.background", "picture-uri"), before);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
}

// Drives the form: two 64×48 pictures in the library, each chosen in turn and set with cmdSet1.
// The setting must change each time and name a file holding that picture.
void TestGSettingsWallpaper::setWallPaperMakesGnomeShowEachChosenPicture()
{
    GnomeWallpaper gnome;
    MainFormFixture f(&gnome);
    QVERIFY(QDir().mkpath(f.images()));
    QVERIFY(TestPictures::write(f.images() + "/coast.bmp", "BMP", QColor(20, 120, 220), 64, 48));
    QVERIFY(TestPictures::write(f.images() + "/dunes.bmp", "BMP", QColor(230, 180, 60), 64, 48));
    f.form->start();
    QCOMPARE(f.form->lstPic->count(), 2);

    QString previous;
    for (const QString& name : {QStringLiteral("coast.bmp"), QStringLiteral("dunes.bmp")}) {
        // The expected colour is read from an image TestPictures::make produces, at the same pixel
        // the checks read later, rather than taken from the QColor given.
        const QColor colour =
            TestPictures::make(name == "coast.bmp" ? QColor(20, 120, 220) : QColor(230, 180, 60)).pixelColor(50, 40);
        QVERIFY(f.core->chooseEntry(name));
        QTest::mouseClick(f.form->cmdSet1, Qt::LeftButton);
        QVERIFY(f.waitForWallpaper());
        // No dialog may appear; if one does, its text is printed.
        QVERIFY2(f.dialogs.shown.isEmpty(), qPrintable(f.dialogs.shown.value(0).text));

        const QString value = settingOf("org.gnome.desktop.background", "picture-uri");
        QVERIFY2(value != previous, qPrintable(value));
        // The file the setting names must keep the picture's 64×48 size and colour, and so must
        // the program's own bitmap.
        const QImage shown(fileNamedBy(value, true));
        QCOMPARE(shown.size(), QSize(64, 48));
        QCOMPARE(shown.pixelColor(50, 40), colour);
        QCOMPARE(QImage(f.services.folders.bitmapPath()).pixelColor(50, 40), colour);
        previous = value;
    }
}

// QTEST_MAIN is used rather than the GUI-less form because the last test clicks a button on a
// form.
QTEST_MAIN(TestGSettingsWallpaper)
#include "tst_GSettingsWallpaper.moc"
