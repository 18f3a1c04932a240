#include "platform/linux/KdeWallpaper.h"

#include "DesktopTestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace {

// A shell whose widgets the administrator locked: it answers every script with the refusal Plasma sends then.
class LockedShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public slots:
    // Takes the place of Plasma's script call. The client receives the error reply, and the empty
    // return value is ignored once an error reply has been sent.
    QString evaluateScript(const QString&)
    {
        sendErrorReply(QDBusError::Failed, QStringLiteral("Widgets are locked"));
        return {};
    }
};

} // namespace

// Against the real plasmashell, headless on the private Xvfb and bus.
class TestKdeWallpaper : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void noShellIsReportedAtOnce();
    void aRefusalIsReported();
    void everyChangeShows();
    void awkwardNamesReachTheShellIntact_data();
    void awkwardNamesReachTheShellIntact();
    void aHungShellIsReportedOnceAndNotAskedAgain();

private:
    void startShell();
    static QString evaluate(const QString& script);
    static QString configured(const QString& key);
    static QColor desktopPixel();

    // Kept across tests, so the shell that the first test needing it starts serves the rest.
    QProcess m_shell;
    std::unique_ptr<QTemporaryDir> m_folder; // a fresh one for each test
    // The red bitmap that init writes into m_folder; a test may rewrite it in another colour.
    QString m_bitmap;
};

// Sends a script to the shell's evaluateScript on the session bus and returns what it printed,
// waiting up to five seconds. An error reply or a timeout gives an empty string, so a comparison
// simply fails and the QTRY macros try again.
QString TestKdeWallpaper::evaluate(const QString& script)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
                                       QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
    call << script;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toString() : QString();
}

// The picture settings of the first desktop, as Plasma keeps them.
QString TestKdeWallpaper::configured(const QString& key)
{
    // The key goes inside single quotes in the script; the callers pass only plain names such as
    // Image and FillMode, which keep it intact.
    return evaluate(QStringLiteral("var d = desktops()[0];"
                                   "d.currentConfigGroup = ['Wallpaper', 'org.kde.image', 'General'];"
                                   "print(d.readConfig('%1'));")
                        .arg(key));
}

QColor TestKdeWallpaper::desktopPixel()
{
    // Away from the panel at the bottom and the icons at the top left.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint centre = screen->geometry().center();
    // Grabs one pixel of the whole screen, window 0 being the X root, and compares it with the
    // fill colour of the bitmap.
    return screen->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage().pixelColor(0, 0);
}

void TestKdeWallpaper::startShell()
{
    // A shell left from an earlier test is reused, so it starts at most once in a run.
    if (m_shell.state() == QProcess::Running)
        return;
    // The variables put plasmashell on the X display with software rendering and make it see a KDE
    // session.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    environment.insert(QStringLiteral("KDE_FULL_SESSION"), QStringLiteral("true"));
    environment.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    m_shell.setProcessEnvironment(environment);
    // The log goes into the test's temporary folder named by TAPESTREL_TEST_TMP, with errors
    // merged in by the next setting.
    m_shell.setStandardOutputFile(qEnvironmentVariable("TAPESTREL_TEST_TMP") + QStringLiteral("/plasmashell.log"));
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    m_shell.start(QStringLiteral("plasmashell"), {QStringLiteral("--no-respawn")});
    QVERIFY2(m_shell.waitForStarted(), "plasmashell is not installed (scripts/packages/test-more-desktops.txt)");
    // Ready once it has made its desktop.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(QStringLiteral("print(desktops().length)")), QStringLiteral("1"), 60000);
}

void TestKdeWallpaper::init()
{
    // Replacing the pointer deletes the previous test's folder along with its files.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_bitmap = m_folder->filePath(QStringLiteral("Tapestrel.bmp"));
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::red));
}

void TestKdeWallpaper::cleanupTestCase()
{
    // Resumes the shell first in case a test left it stopped, then kills it and waits for it to
    // end.
    if (m_shell.state() == QProcess::Running) {
        DesktopTestSupport::signal(m_shell.processId(), SIGCONT);
        m_shell.kill();
        m_shell.waitForFinished();
    }
}

void TestKdeWallpaper::noShellIsReportedAtOnce()
{
    // No shell owns the bus name yet. The failure is expected to hold for the whole run (onceARun)
    // and to name both the missing program and the bitmap.
    KdeWallpaper setter;
    const WallpaperSetter::Result result = setter.apply(m_bitmap);
    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains(QStringLiteral("(plasmashell) is not running")), qPrintable(result.message));
    QVERIFY2(result.message.contains(m_bitmap), qPrintable(result.message));
}

void TestKdeWallpaper::aRefusalIsReported()
{
    // LockedShell lives on its own thread with its own bus connection, so it can answer while the
    // setter's call blocks this thread.
    QThread thread;
    LockedShell shell;
    shell.moveToThread(&thread);
    thread.start();
    // A second connection, named locked, separate from the default session connection, takes
    // Plasma's service name.
    QDBusConnection standIn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("locked"));
    QVERIFY(standIn.registerObject(QStringLiteral("/PlasmaShell"), &shell, QDBusConnection::ExportAllSlots));
    QVERIFY(standIn.registerService(QStringLiteral("org.kde.plasmashell")));

    KdeWallpaper setter;
    const WallpaperSetter::Result result = setter.apply(m_bitmap);

    // The name and the object are given up before the checks, so a failed QVERIFY cannot leave
    // them registered for later tests.
    standIn.unregisterService(QStringLiteral("org.kde.plasmashell"));
    standIn.unregisterObject(QStringLiteral("/PlasmaShell"));
    QDBusConnection::disconnectFromBus(QStringLiteral("locked"));
    thread.quit();
    thread.wait();

    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains(QStringLiteral("refused to change the wallpaper: Widgets are locked")),
             qPrintable(result.message));
}

void TestKdeWallpaper::everyChangeShows()
{
    startShell();
    KdeWallpaper setter;
    WallpaperSetter::Result result = setter.apply(m_bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    // The shell is expected to receive Tapestrel-a.bmp beside the bitmap, as a file URL, and not
    // the bitmap's own path.
    QCOMPARE(configured(QStringLiteral("Image")),
             QUrl::fromLocalFile(m_folder->filePath(QStringLiteral("Tapestrel-a.bmp"))).toString());
    QCOMPARE(configured(QStringLiteral("FillMode")), QStringLiteral("2"));
    QCOMPARE(evaluate(QStringLiteral("print(desktops()[0].wallpaperPlugin)")), QStringLiteral("org.kde.image"));
    // Up to fifteen seconds for the shell to draw with software rendering.
    QTRY_COMPARE_WITH_TIMEOUT(desktopPixel(), QColor(Qt::red), 15000);

    // The same bitmap rewritten, as every change does: Plasma must still show the new picture.
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::green));
    // Same setter, same path. Seeing green shows the shell did not keep the red picture it had
    // already loaded.
    result = setter.apply(m_bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    QTRY_COMPARE_WITH_TIMEOUT(desktopPixel(), QColor(Qt::green), 15000);
}

void TestKdeWallpaper::awkwardNamesReachTheShellIntact_data()
{
    QTest::addColumn<QString>("folder");
    // Each row is a folder name with characters that need care in a script string, a file URL, or
    // both.
    QTest::newRow("quotes and a backslash") << QStringLiteral("it's \"my\" \\ wall");
    QTest::newRow("beyond ASCII") << QStringLiteral("Bäume – 壁紙 🌲");
    QTest::newRow("what URLs and scripts treat specially") << QStringLiteral("100% #1 ?x=y&z ${a} </script>");
    QTest::newRow("a line break") << QStringLiteral("two\nlines");
}

void TestKdeWallpaper::awkwardNamesReachTheShellIntact()
{
    QFETCH(QString, folder);
    startShell();
    const QString bitmap = m_folder->filePath(folder + QStringLiteral("/Tapestrel.bmp"));
    QVERIFY(DesktopTestSupport::writeBitmap(bitmap, Qt::blue));
    KdeWallpaper setter;
    const WallpaperSetter::Result result = setter.apply(bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    // Compared as a local path after URL decoding, so any valid percent-encoding of the name
    // passes.
    QCOMPARE(QUrl(configured(QStringLiteral("Image"))).toLocalFile(),
             m_folder->filePath(folder + QStringLiteral("/Tapestrel-a.bmp")));
}

void TestKdeWallpaper::aHungShellIsReportedOnceAndNotAskedAgain()
{
    startShell();
    // A 500 ms timeout keeps the wait short and gives the 0.5 seconds that the message is checked
    // for.
    KdeWallpaper setter(QDBusConnection::sessionBus(), 500);
    // SIGSTOP freezes the shell so that the call times out; it is resumed straight after, so later
    // tests find it answering.
    DesktopTestSupport::signal(m_shell.processId(), SIGSTOP);
    const WallpaperSetter::Result hung = setter.apply(m_bitmap);
    DesktopTestSupport::signal(m_shell.processId(), SIGCONT);
    QVERIFY(!hung.ok);
    QVERIFY(hung.onceARun);
    QVERIFY2(hung.message.contains(QStringLiteral("did not answer within 0.5 seconds")), qPrintable(hung.message));

    // The shell answers again, but this run does not wait on it any more.
    QCOMPARE(evaluate(QStringLiteral("print(desktops().length)")), QStringLiteral("1"));
    // The same message comes back without the shell being asked, even though it answers again.
    const WallpaperSetter::Result later = setter.apply(m_bitmap);
    QVERIFY(!later.ok);
    QCOMPARE(later.message, hung.message);
}

QTEST_MAIN(TestKdeWallpaper)
#include "tst_KdeWallpaper.moc"
