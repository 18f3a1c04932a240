#include "TestPictures.h"

#include "platform/WallpaperSetter.h"

#include <QDir>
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
};

void TestGSettingsRefusals::initTestCase()
{
    // Only GNOME's background settings are installed; Cinnamon's and MATE's are not. There is no session bus, so
    // dconf cannot store anything.
    QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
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

QTEST_GUILESS_MAIN(TestGSettingsRefusals)
#include "tst_GSettingsRefusals.moc"
