#include "TestPictures.h"

#include "platform/WallpaperSetter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A desktop whose settings are not installed, or whose settings service is not running: the setter must say so
// clearly, must not end the program (GIO aborts on a missing schema), and the picture the desktop shows keeps its
// file. The schemas this process sees are set up before GIO is first used, so this is a program of its own.
class TestGSettingsRefusals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void refusalIsClearAndTheDesktopKeepsItsPicture_data();
    void refusalIsClearAndTheDesktopKeepsItsPicture();
    void withoutGioTheUserIsTold();
};

void TestGSettingsRefusals::initTestCase()
{
    // Only GNOME's background settings are installed; Cinnamon's and MATE's are not. There is no session bus, so
    // dconf cannot store anything.
    QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
    if (qEnvironmentVariableIsSet("TAPESTREL_TEST_BROKEN_GIO"))
        return; // the child below: its parent made the settings, and it inherits them
    const QString data = qEnvironmentVariable("TAPESTREL_TEST_TMP") + QStringLiteral("/system-data");
    const QString schemas = data + QStringLiteral("/glib-2.0/schemas");
    QVERIFY(QDir().mkpath(schemas));
    for (const char* name : {"org.gnome.desktop.background.gschema.xml", "org.gnome.desktop.enums.xml"})
        QVERIFY(QFile::copy(QStringLiteral("/usr/share/glib-2.0/schemas/") + QLatin1StringView(name),
                            schemas + u'/' + QLatin1StringView(name)));
    QProcess compile;
    compile.start(QStringLiteral("glib-compile-schemas"), {schemas});
    QVERIFY(compile.waitForFinished(30000));
    QCOMPARE(compile.exitCode(), 0);
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data));
    qunsetenv("GSETTINGS_SCHEMA_DIR");
    qunsetenv("GSETTINGS_BACKEND");
}

void TestGSettingsRefusals::refusalIsClearAndTheDesktopKeepsItsPicture_data()
{
    QTest::addColumn<QString>("currentDesktop");
    QTest::addColumn<QString>("mentioned");
    QTest::addColumn<bool>("onceARun");
    QTest::newRow("Cinnamon's settings are not installed") << "X-Cinnamon"
                                                           << "org.cinnamon.desktop.background" << true;
    QTest::newRow("MATE's settings are not installed") << "MATE"
                                                       << "org.mate.background" << true;
    QTest::newRow("GNOME's settings service is not running") << "GNOME"
                                                             << "did not keep" << false;
}

void TestGSettingsRefusals::refusalIsClearAndTheDesktopKeepsItsPicture()
{
    QFETCH(QString, currentDesktop);
    QFETCH(QString, mentioned);
    QFETCH(bool, onceARun);

    QTemporaryDir folder;
    const QString bitmap = folder.filePath("Tapestrel.bmp");
    const QString shownNow = folder.filePath("Tapestrel-a.bmp"); // what an earlier apply handed the desktop
    QVERIFY(TestPictures::write(shownNow, "BMP", Qt::darkGreen));
    QVERIFY(TestPictures::write(bitmap, "BMP", Qt::darkMagenta));

    QProcessEnvironment environment;
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), currentDesktop);
    const std::unique_ptr<WallpaperSetter> setter = makeWallpaperSetter(environment);
    const WallpaperSetter::Result result = setter->apply(bitmap);
    QVERIFY(!result.ok);
    QCOMPARE(result.onceARun, onceARun);
    QVERIFY2(result.message.contains(mentioned), qPrintable(result.message));
    QVERIFY2(result.message.contains(bitmap), qPrintable(result.message));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name),
             QStringList({QStringLiteral("Tapestrel-a.bmp"), QStringLiteral("Tapestrel.bmp")}));
}

// GIO is loaded when a wallpaper is first set. A system without it (or with a broken one) gets the same clear
// refusal, not a crash. The loader's search path is read when a process starts, so the case runs in a child of this
// program that finds a file of that name which is no library.
void TestGSettingsRefusals::withoutGioTheUserIsTold()
{
    QTemporaryDir folder;
    const QString bitmap = folder.filePath("Tapestrel.bmp");
    if (qEnvironmentVariableIsSet("TAPESTREL_TEST_BROKEN_GIO")) {
        QVERIFY(TestPictures::write(bitmap, "BMP", Qt::darkMagenta));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        const WallpaperSetter::Result result = makeWallpaperSetter(environment)->apply(bitmap);
        QVERIFY(!result.ok);
        QVERIFY(result.onceARun);
        QVERIFY2(result.message.contains(QStringLiteral("GIO")), qPrintable(result.message));
        QVERIFY2(result.message.contains(bitmap), qPrintable(result.message));
        QVERIFY(QFileInfo(bitmap).isFile());
        return;
    }
    QFile broken(folder.filePath("libgio-2.0.so.0"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    QVERIFY(broken.write("not a library\n") > 0);
    broken.close();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TAPESTREL_TEST_BROKEN_GIO"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), folder.path());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("withoutGioTheUserIsTold")});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestGSettingsRefusals)
#include "tst_GSettingsRefusals.moc"
