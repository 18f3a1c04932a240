/*
 * Drives the LXQt and LXDE setters against pcmanfm-qt and pcmanfm running their desktops on the X
 * display. startDesktop writes each program's own settings so that it starts showing a picture of
 * startColour, then waits for the centre pixel to show that colour, so any later colour can only
 * come from the setter. init gives every test a new folder and a red bitmap. cleanup stops the
 * desktop and waits until its bus name is gone, so the next test starts with no desktop. Two tests
 * run with no desktop at all: one expects an immediate report, the other a bounded wait.
 */
#include "platform/linux/LxdeWallpaper.h"
#include "platform/linux/LxqtWallpaper.h"

#include "DesktopTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Against the real desktops of LXQt (pcmanfm-qt --desktop) and LXDE (pcmanfm --desktop) on the private Xvfb.
class TestPcmanfmWallpaper : public QObject {
    Q_OBJECT
public:
    enum class Desktop { Lxqt, Lxde };

private slots:
    void init();
    void cleanup();
    void everyChangeShows_data();
    void everyChangeShows();
    void lxqtWithoutItsDesktopSaysSo();
    void lxdeWithoutItsDesktopGivesUpInTime();

private:
    void startDesktop(Desktop desktop);
    static std::unique_ptr<WallpaperSetter> setterFor(Desktop desktop, int timeoutMs = DesktopTools::defaultTimeoutMs);
    static QColor desktopPixel();

    // Started by each test that needs a desktop and stopped by cleanup.
    QProcess m_desktop;
    std::unique_ptr<QTemporaryDir> m_folder; // a fresh one for each test
    QString m_bitmap;
};
// Lets Desktop be used in a data column.
Q_DECLARE_METATYPE(TestPcmanfmWallpaper::Desktop)

namespace {

// Differs from red, green and blue, the colours the tests write, so the first change always shows
// as a change.
const QColor startColour(0x33, 0x66, 0x99);

} // namespace

std::unique_ptr<WallpaperSetter> TestPcmanfmWallpaper::setterFor(Desktop desktop, int timeoutMs)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LXQt is also given the session bus; LXDE gets only the environment and the timeout.
    if (desktop == Desktop::Lxqt)
        return std::make_unique<LxqtWallpaper>(environment, QDBusConnection::sessionBus(), timeoutMs);
    return std::make_unique<LxdeWallpaper>(environment, timeoutMs);
}

QColor TestPcmanfmWallpaper::desktopPixel()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint centre = screen->geometry().center();
    return screen->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

// Starts the desktop as its session does, showing a picture of `startColour` in a mode that fills the screen.
void TestPcmanfmWallpaper::startDesktop(Desktop desktop)
{
    // A PNG kept in the per-test folder, separate from the BMP under test.
    const QString start = m_folder->filePath(QStringLiteral("start.png"));
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(startColour);
    QVERIFY(picture.save(start));
    // Settings go to the user's configuration folder, where each program reads them when it
    // starts.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (desktop == Desktop::Lxqt) {
        // What LXQt ships in its "lxqt" profile, with a picture that exists here.
        QSettings settings(config + QStringLiteral("/pcmanfm-qt/lxqt/settings.conf"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Desktop/Wallpaper"), start);
        settings.setValue(QStringLiteral("Desktop/WallpaperMode"), QStringLiteral("stretch"));
        settings.sync();
        // --profile=lxqt makes pcmanfm-qt read the profile just written.
        m_desktop.start(QStringLiteral("pcmanfm-qt"), {QStringLiteral("--desktop"), QStringLiteral("--profile=lxqt")});
    } else {
        QVERIFY(QDir().mkpath(config + QStringLiteral("/pcmanfm/default")));
        QFile settings(config + QStringLiteral("/pcmanfm/default/desktop-items-0.conf"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // Written by hand in the format pcmanfm reads, with stretch so the picture fills the
        // screen and the centre pixel takes its colour.
        settings.write("[*]\nwallpaper_mode=stretch\nwallpaper_common=1\nwallpaper=" + QFile::encodeName(start) + '\n');
        settings.close();
        m_desktop.start(QStringLiteral("pcmanfm"), {QStringLiteral("--desktop")});
    }
    QVERIFY2(m_desktop.waitForStarted(), "pcmanfm-qt and pcmanfm come from scripts/packages/test-more-desktops.txt");
    // Twenty seconds for the desktop to come up and draw the starting picture.
    QTRY_COMPARE_WITH_TIMEOUT(desktopPixel(), startColour, 20000);
}

void TestPcmanfmWallpaper::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_bitmap = m_folder->filePath(QStringLiteral("Tapestrel.bmp"));
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::red));
    // Errors go to the test's own error output; standard output is discarded.
    m_desktop.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_desktop.setStandardOutputFile(QProcess::nullDevice());
}

void TestPcmanfmWallpaper::cleanup()
{
    // Asks it to end first, and kills it only if it has not finished after three seconds.
    if (m_desktop.state() != QProcess::NotRunning) {
        m_desktop.terminate();
        if (!m_desktop.waitForFinished(3000))
            m_desktop.kill();
        m_desktop.waitForFinished();
    }
    // A desktop that went away leaves the screen to the next test.
    QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.pcmanfm.PCManFM")));
}

void TestPcmanfmWallpaper::everyChangeShows_data()
{
    QTest::addColumn<Desktop>("desktop");
    QTest::newRow("LXQt") << Desktop::Lxqt;
    QTest::newRow("LXDE") << Desktop::Lxde;
}

void TestPcmanfmWallpaper::everyChangeShows()
{
    QFETCH(Desktop, desktop);
    startDesktop(desktop);
    const std::unique_ptr<WallpaperSetter> setter = setterFor(desktop);
    WallpaperSetter::Result result = setter->apply(m_bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    // Five seconds for the desktop to redraw.
    QTRY_COMPARE_WITH_TIMEOUT(desktopPixel(), QColor(Qt::red), 5000);

    // The same bitmap rewritten, as every change does.
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::green));
    result = setter->apply(m_bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    QTRY_COMPARE_WITH_TIMEOUT(desktopPixel(), QColor(Qt::green), 5000);
}

void TestPcmanfmWallpaper::lxqtWithoutItsDesktopSaysSo()
{
    // This test starts no desktop, and cleanup waited for the previous one's bus name to go, so
    // none is running.
    const WallpaperSetter::Result result = setterFor(Desktop::Lxqt)->apply(m_bitmap);
    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains(QStringLiteral("(pcmanfm-qt --desktop) is not running")),
             qPrintable(result.message));
}

void TestPcmanfmWallpaper::lxdeWithoutItsDesktopGivesUpInTime()
{
    // pcmanfm then waits on an error box of its own, for ever.
    const std::unique_ptr<WallpaperSetter> setter = setterFor(Desktop::Lxde, 1500);
    // 1.5 seconds keeps the test quick and gives the figure the message is checked for.
    const WallpaperSetter::Result hung = setter->apply(m_bitmap);
    QVERIFY(!hung.ok);
    QVERIFY(hung.onceARun);
    QVERIFY2(hung.message.contains(QStringLiteral("did not finish within 1.5 seconds")), qPrintable(hung.message));
    // Only pcmanfm processes on this test's session bus count; others on the machine are ignored.
    const QByteArray ourBus = "DBUS_SESSION_BUS_ADDRESS=" + qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // No pcmanfm on this bus may be left running once the setter has given up.
    QVERIFY(DesktopTestSupport::runningWith("pcmanfm", ourBus).isEmpty());

    // Not started again this run, so no further wait and no further error box.
    const WallpaperSetter::Result later = setter->apply(m_bitmap);
    // The second apply repeats the first message and starts no pcmanfm, as the next check
    // confirms.
    QCOMPARE(later.message, hung.message);
    QVERIFY(DesktopTestSupport::runningWith("pcmanfm", ourBus).isEmpty());
}

QTEST_MAIN(TestPcmanfmWallpaper)
#include "tst_PcmanfmWallpaper.moc"
