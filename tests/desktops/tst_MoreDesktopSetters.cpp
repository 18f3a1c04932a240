/*
 * Checks the failures that the KDE, XFCE, LXQt, LXDE and sway setters meet before any desktop
 * program is reached: a bitmap that does not exist, a program not found on PATH, and no session
 * bus. Each data row holds a MakeSetter that builds a fresh setter from a process environment. The
 * LXQt, LXDE and sway setters take that environment and the KDE and XFCE ones ignore it, so a test
 * can vary PATH for the setters that look it up. Every result is checked through ok, onceARun and
 * the text of message.
 */
#include "platform/linux/KdeWallpaper.h"
#include "platform/linux/LxdeWallpaper.h"
#include "platform/linux/LxqtWallpaper.h"
#include "platform/linux/SwayWallpaper.h"
#include "platform/linux/XfceWallpaper.h"

#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

// What every one of these setters does before any desktop program is involved. The test runs with no session
// bus and no display.
class TestMoreDesktopSetters : public QObject {
    Q_OBJECT
private slots:
    void aMissingBitmapIsNotHandedOn_data();
    void aMissingBitmapIsNotHandedOn();
    void aMissingProgramIsNamed_data();
    void aMissingProgramIsNamed();
    void noSessionBusIsReported_data();
    void noSessionBusIsReported();
};

using MakeSetter = std::function<std::unique_ptr<WallpaperSetter>(const QProcessEnvironment&)>;
// Lets a std::function be stored in a Qt Test data column.
Q_DECLARE_METATYPE(MakeSetter)

namespace {

// The system environment with PATH alone replaced, possibly by an empty string.
QProcessEnvironment withPath(const QString& path)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), path);
    return environment;
}

// Adds the make column and one row per setter; only LXQt, LXDE and sway receive the environment.
void addEverySetter()
{
    QTest::addColumn<MakeSetter>("make");
    QTest::newRow("KDE Plasma") << MakeSetter(
        [](const QProcessEnvironment&) { return std::make_unique<KdeWallpaper>(); });
    QTest::newRow("XFCE") << MakeSetter([](const QProcessEnvironment&) { return std::make_unique<XfceWallpaper>(); });
    QTest::newRow("LXQt") << MakeSetter(
        [](const QProcessEnvironment& environment) { return std::make_unique<LxqtWallpaper>(environment); });
    QTest::newRow("LXDE") << MakeSetter(
        [](const QProcessEnvironment& environment) { return std::make_unique<LxdeWallpaper>(environment); });
    QTest::newRow("sway") << MakeSetter(
        [](const QProcessEnvironment& environment) { return std::make_unique<SwayWallpaper>(environment); });
}

} // namespace

void TestMoreDesktopSetters::aMissingBitmapIsNotHandedOn_data()
{
    addEverySetter();
}

void TestMoreDesktopSetters::aMissingBitmapIsNotHandedOn()
{
    QFETCH(MakeSetter, make);
    // The folder exists, but the bitmap in it was never written.
    QTemporaryDir folder;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    const WallpaperSetter::Result result = make(QProcessEnvironment::systemEnvironment())->apply(bitmap);
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(bitmap), qPrintable(result.message));
    // Writing the bitmap fails on its own terms; the next change may well succeed.
    QVERIFY(!result.onceARun);
    // The setter left no file in the folder, neither a copy nor a renamed bitmap.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void TestMoreDesktopSetters::aMissingProgramIsNamed_data()
{
    QTest::addColumn<MakeSetter>("make");
    QTest::addColumn<QString>("program");
    QTest::newRow("LXQt without pcmanfm-qt") << MakeSetter([](const QProcessEnvironment& environment) {
        return std::make_unique<LxqtWallpaper>(environment);
    }) << "pcmanfm-qt";
    QTest::newRow("LXDE without pcmanfm") << MakeSetter([](const QProcessEnvironment& environment) {
        return std::make_unique<LxdeWallpaper>(environment);
    }) << "pcmanfm";
    // For sway the expected name is swaybg.
    QTest::newRow("sway without swaybg or swaymsg") << MakeSetter([](const QProcessEnvironment& environment) {
        return std::make_unique<SwayWallpaper>(environment);
    }) << "swaybg";
}

void TestMoreDesktopSetters::aMissingProgramIsNamed()
{
    QFETCH(MakeSetter, make);
    QFETCH(QString, program);
    QTemporaryDir folder;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    // A real bitmap, so the failure comes from the missing program and not from the picture.
    QImage(8, 8, QImage::Format_RGB888).save(bitmap, "BMP");
    // A PATH of an empty folder, so that programs installed here are not found; and an empty PATH, which must not
    // fall back to Tapestrel's own.
    const QTemporaryDir emptyBin;
    // Each PATH builds a fresh setter, so nothing from the first attempt carries into the second.
    for (const QString& path : {emptyBin.path(), QString()}) {
        const WallpaperSetter::Result result = make(withPath(path))->apply(bitmap);
        QVERIFY(!result.ok);
        QVERIFY(result.onceARun);
        // The name must open the message or stand as a whole word, so pcmanfm does not match
        // inside pcmanfm-qt.
        QVERIFY2(result.message.startsWith(program) || result.message.contains(u' ' + program + u' '),
                 qPrintable(result.message));
        QVERIFY2(result.message.contains(QStringLiteral("is not installed")), qPrintable(result.message));
        QVERIFY2(result.message.contains(bitmap), qPrintable(result.message));
    }
}

void TestMoreDesktopSetters::noSessionBusIsReported_data()
{
    QTest::addColumn<MakeSetter>("make");
    QTest::newRow("KDE Plasma") << MakeSetter(
        [](const QProcessEnvironment&) { return std::make_unique<KdeWallpaper>(QDBusConnection::sessionBus()); });
    QTest::newRow("XFCE") << MakeSetter(
        [](const QProcessEnvironment&) { return std::make_unique<XfceWallpaper>(QDBusConnection::sessionBus()); });
}

void TestMoreDesktopSetters::noSessionBusIsReported()
{
    QFETCH(MakeSetter, make);
    // The test only means something with no session bus; if one is reachable it stops here rather
    // than testing nothing.
    QVERIFY(!QDBusConnection::sessionBus().isConnected());
    QTemporaryDir folder;
    const QString bitmap = folder.filePath(QStringLiteral("Tapestrel.bmp"));
    QImage(8, 8, QImage::Format_RGB888).save(bitmap, "BMP");
    // An empty environment, which both rows ignore.
    const WallpaperSetter::Result result = make({})->apply(bitmap);
    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains(QStringLiteral("no D-Bus session bus")), qPrintable(result.message));
}

QTEST_GUILESS_MAIN(TestMoreDesktopSetters)
#include "tst_MoreDesktopSetters.moc"
