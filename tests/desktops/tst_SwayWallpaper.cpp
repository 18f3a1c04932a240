/*
 * Drives SwayWallpaper against a real sway on its headless backend. sway is started once for the
 * whole run, with a runtime folder of its own and a configuration that paints a solid background.
 * initTestCase waits for sway's IPC and Wayland sockets, builds m_environment as a client of that
 * sway, and checks that sway's background shows with one swaybg running. Tests count the swaybg
 * processes carrying that runtime folder, read from each process's command line the picture it was
 * given, and sample one screen pixel through grim. sway and its background clients outlive each
 * test, so later tests build on what earlier ones left, such as exactly one background client.
 * cleanupTestCase ends sway and expects every background client to end with it.
 */
#include "platform/linux/SwayWallpaper.h"

#include "DesktopTestSupport.h"

#include "core/library/Picture.h"
#include "core/wallpaper/Wallpaper.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// Against the real sway on its headless backend, with the real swaybg, swaymsg and grim to read the screen.
class TestSwayWallpaper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void eachPictureReplacesTheOneBefore_data();
    void eachPictureReplacesTheOneBefore();
    void theLastPictureStaysWhenTapestrelQuits();
    void anUnreachableCompositorIsReported();
    void withoutSwaybgSwayIsAsked_data();
    void withoutSwaybgSwayIsAsked();
    void aStaleSwaySocketIsReported();
    void aHungSwayIsReportedOnceAndNotAskedAgain();

private:
    QColor pixel() const;
    QList<qint64> backgroundClients() const;
    static QString pictureOf(qint64 pid);
    void endBackgroundClients();
    QProcessEnvironment withoutSwaybg() const;

    QTemporaryDir m_runtime; // sway's XDG_RUNTIME_DIR
    QTemporaryDir m_bin;     // a PATH with swaymsg but no swaybg
    QProcess m_sway;
    QProcessEnvironment m_environment; // a client's of this sway
    // Replaced by init before each test.
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_bitmap;
};

namespace {

// The colour of the solid background in the configuration that initTestCase writes.
const QColor swaysOwn(0x10, 0x20, 0x30);
// Used as both user and group id when the test runs as root.
constexpr int nobody = 65534;

} // namespace

void TestSwayWallpaper::initTestCase()
{
    QVERIFY(m_runtime.isValid() && m_bin.isValid());
    const QString config = m_runtime.filePath(QStringLiteral("config"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // sway's own background, as most configurations have one.
    file.write("output * bg #102030 solid_color\n");
    file.close();
    // A PATH of just this folder finds swaymsg but not swaybg, which withoutSwaybg relies on.
    QVERIFY(QFile::link(QStringLiteral("/usr/bin/swaymsg"), m_bin.filePath(QStringLiteral("swaymsg"))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Headless backend, software renderer and no input devices, so sway starts with no display or
    // input hardware.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    m_sway.setProcessEnvironment(environment);
    m_sway.setStandardOutputFile(qEnvironmentVariable("TAPESTREL_TEST_TMP") + QStringLiteral("/sway.log"));
    m_sway.setProcessChannelMode(QProcess::MergedChannels);
    if (geteuid() == 0) {
        // sway refuses to run as root, so it runs as nobody, and needs a runtime folder of its own.
        QVERIFY(::chown(QFile::encodeName(m_runtime.path()).constData(), nobody, nobody) == 0);
        m_sway.start(QStringLiteral("setpriv"),
                     {QStringLiteral("--reuid=%1").arg(nobody), QStringLiteral("--regid=%1").arg(nobody),
                      QStringLiteral("--clear-groups"), QStringLiteral("sway"), QStringLiteral("-c"), config});
    } else {
        m_sway.start(QStringLiteral("sway"), {QStringLiteral("-c"), config});
    }
    QVERIFY(m_sway.waitForStarted());
    const QDir runtime(m_runtime.path());
    // Ready once both the IPC socket and a Wayland socket exist in the runtime folder. They are
    // socket files, which QDir lists only under System.
    QTRY_VERIFY_WITH_TIMEOUT(!runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System).isEmpty() &&
                                 !runtime.entryList({QStringLiteral("wayland-?")}, QDir::System).isEmpty(),
                             10000);
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // The first match is taken; wayland-? matches only one-character display numbers.
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"),
                         runtime.entryList({QStringLiteral("wayland-?")}, QDir::System).constFirst());
    m_environment.insert(
        QStringLiteral("SWAYSOCK"),
        runtime.filePath(runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System).constFirst()));
    // Confirms that grim can read the screen and that sway's background shows before any test
    // changes it.
    QTRY_COMPARE_WITH_TIMEOUT(pixel(), swaysOwn, 10000);
    QCOMPARE(backgroundClients().size(), 1);
}

void TestSwayWallpaper::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_bitmap = m_folder->filePath(QStringLiteral("Tapestrel.bmp"));
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::red));
}

void TestSwayWallpaper::cleanupTestCase()
{
    // A stopped process holds SIGTERM pending, so sway is resumed first in case a test left it
    // stopped.
    DesktopTestSupport::signal(m_sway.processId(), SIGCONT);
    m_sway.terminate();
    QVERIFY(m_sway.waitForFinished());
    // Every background client ends with the session, the last one Tapestrel started included.
    QTRY_VERIFY(backgroundClients().isEmpty());
}

QColor TestSwayWallpaper::pixel() const
{
    QProcess grim;
    grim.setProcessEnvironment(m_environment);
    // Captures the 1x1 region at 100,100 as PPM on standard output.
    grim.start(QStringLiteral("grim"), {QStringLiteral("-g"), QStringLiteral("100,100 1x1"), QStringLiteral("-t"),
                                        QStringLiteral("ppm"), QStringLiteral("-")});
    if (!grim.waitForFinished(5000) || grim.exitCode() != 0)
        return {};
    // The last three bytes of a 1x1 PPM are the red, green and blue of its one pixel.
    const QByteArray ppm = grim.readAllStandardOutput().right(3);
    // Any failure gives an invalid QColor, which never equals an expected colour, so the QTRY
    // macros keep trying.
    return ppm.size() == 3 ? QColor(quint8(ppm[0]), quint8(ppm[1]), quint8(ppm[2])) : QColor();
}

QList<qint64> TestSwayWallpaper::backgroundClients() const
{
    // Matched on this sway's runtime folder, so background clients of other sessions are not
    // counted.
    return DesktopTestSupport::runningWith("swaybg", "XDG_RUNTIME_DIR=" + QFile::encodeName(m_runtime.path()));
}

QString TestSwayWallpaper::pictureOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArrayList arguments = file.readAll().split('\0');
    // The argument after -i is the picture; a process that has gone or has no -i gives an empty
    // string.
    const qsizetype option = arguments.indexOf("-i");
    return option >= 0 ? QFile::decodeName(arguments.value(option + 1)) : QString();
}

void TestSwayWallpaper::endBackgroundClients()
{
    for (const qint64 pid : backgroundClients())
        DesktopTestSupport::signal(pid, SIGTERM);
    QTRY_VERIFY(backgroundClients().isEmpty());
}

QProcessEnvironment TestSwayWallpaper::withoutSwaybg() const
{
    QProcessEnvironment environment = m_environment;
    environment.insert(QStringLiteral("PATH"), m_bin.path());
    return environment;
}

void TestSwayWallpaper::eachPictureReplacesTheOneBefore_data()
{
    QTest::addColumn<bool>("threaded");
    QTest::newRow("told on the GUI thread") << false;
    // There the older swaybg is ended on the wallpaper's thread once the new one has settled.
    QTest::newRow("told from the wallpaper's own thread") << true;
}

void TestSwayWallpaper::eachPictureReplacesTheOneBefore()
{
    QFETCH(bool, threaded);
    // In the threaded row, a Wallpaper built on m_bitmap and this setter is driven through set and
    // reports through finished.
    SwayWallpaper setter(m_environment);
    std::optional<Wallpaper> wallpaper;
    if (threaded)
        wallpaper.emplace(m_bitmap, setter);
    // Either writes the bitmap and applies it directly, or hands a Picture of another file to the
    // Wallpaper and waits up to ten seconds for one finished signal carrying a Done.
    const auto show = [&](QColor colour) {
        if (!threaded) {
            QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, colour));
            const WallpaperSetter::Result result = setter.apply(m_bitmap);
            QVERIFY2(result.ok, qPrintable(result.message));
            return;
        }
        // A separate source file, since the Wallpaper was built on m_bitmap and swaybg is later
        // expected to show that path.
        const QString source = m_folder->filePath(QStringLiteral("source.bmp"));
        QVERIFY(DesktopTestSupport::writeBitmap(source, colour));
        const std::optional<Picture> picture = Picture::fromFile(source, nullptr);
        QVERIFY(picture);
        QSignalSpy finished(&*wallpaper, &Wallpaper::finished);
        wallpaper->set(*picture);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        const auto outcome = finished[0][0].value<Wallpaper::Done>();
        QVERIFY2(outcome.ok(), qPrintable(outcome.problem()));
    };
    show(Qt::red);
    // A QVERIFY inside the lambda leaves only the lambda, so a failure is checked for here to stop
    // the test.
    if (QTest::currentTestFailed())
        return;
    // sway's own background goes too: on this sway it would stay drawn over ours.
    QTRY_COMPARE_WITH_TIMEOUT(pixel(), QColor(Qt::red), 5000);
    // Only one client remains: sway's own swaybg from initTestCase has ended, as has any earlier
    // one.
    QTRY_COMPARE(backgroundClients().size(), 1);
    const qint64 first = backgroundClients().constFirst();
    QCOMPARE(pictureOf(first), m_bitmap);

    show(Qt::green);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(pixel(), QColor(Qt::green), 5000);
    QTRY_COMPARE(backgroundClients().size(), 1);
    // A new process shows green and the red one has ended, so the picture was replaced rather than
    // reloaded in place.
    QVERIFY(backgroundClients().constFirst() != first);
    QVERIFY(!DesktopTestSupport::isRunning(first));
}

void TestSwayWallpaper::theLastPictureStaysWhenTapestrelQuits()
{
    // Relies on the background client the previous test left.
    QVERIFY(!backgroundClients().isEmpty());
    const QList<qint64> before = backgroundClients();
    {
        SwayWallpaper setter(m_environment);
        QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::blue));
        const WallpaperSetter::Result result = setter.apply(m_bitmap);
        QVERIFY2(result.ok, qPrintable(result.message));
        // Tapestrel quits before the new swaybg has settled.
    }
    QTRY_COMPARE(backgroundClients().size(), 1);
    // The new client outlives the setter and replaces every earlier one.
    QVERIFY(!before.contains(backgroundClients().constFirst()));
    QTRY_COMPARE_WITH_TIMEOUT(pixel(), QColor(Qt::blue), 5000);
}

void TestSwayWallpaper::anUnreachableCompositorIsReported()
{
    QProcessEnvironment elsewhere = m_environment;
    // A display name with no socket behind it, so swaybg cannot connect.
    elsewhere.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-none"));
    const QList<qint64> before = backgroundClients();
    SwayWallpaper setter(elsewhere);
    const WallpaperSetter::Result result = setter.apply(m_bitmap);
    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains(QStringLiteral("swaybg ended at once")), qPrintable(result.message));
    // The message names the full socket path in the runtime folder.
    QVERIFY2(result.message.contains(m_runtime.filePath(QStringLiteral("wayland-none"))), qPrintable(result.message));
    // What showed before still shows.
    QCOMPARE(backgroundClients(), before);
}

void TestSwayWallpaper::withoutSwaybgSwayIsAsked_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("plain") << "plain" << QColor(Qt::red);
    // Without swaybg the path reaches sway through swaymsg, so these rows hold what sway's
    // commands split on or treat as quoting, and what a shell would expand.
    QTest::newRow("what splits sway's commands") << "two  spaces; semi, comma" << QColor(Qt::green);
    QTest::newRow("quotes and a backslash") << "it's \"my\" \\ wall" << QColor(Qt::blue);
    QTest::newRow("what a shell expands") << "$HOME $(id) `id` ${x} *?[a] ~ #" << QColor(Qt::yellow);
    QTest::newRow("beyond ASCII") << "Bäume – 壁紙" << QColor(Qt::magenta);
}

void TestSwayWallpaper::withoutSwaybgSwayIsAsked()
{
    QFETCH(QString, folder);
    QFETCH(QColor, colour);
    // sway's own swaybg runs as sway's user, which must be able to read the picture.
    QVERIFY(QFile::setPermissions(m_folder->path(),
                                  QFile::permissions(m_folder->path()) | QFile::ReadOther | QFile::ExeOther));
    // The bitmap sits in a subfolder named by the row.
    const QString bitmap = m_folder->filePath(folder + QStringLiteral("/Tapestrel.bmp"));
    QVERIFY(DesktopTestSupport::writeBitmap(bitmap, colour));
    // Newer clients are drawn under older ones here, so the screen is left to the one sway starts.
    endBackgroundClients();

    // PATH holds only swaymsg, so the setter cannot start swaybg itself.
    SwayWallpaper setter(withoutSwaybg());
    const WallpaperSetter::Result result = setter.apply(bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));
    QTRY_COMPARE(backgroundClients().size(), 1);
    // The one client is the swaybg that sway started, and it received the bitmap path unchanged.
    QCOMPARE(pictureOf(backgroundClients().constFirst()), bitmap);
    QTRY_COMPARE_WITH_TIMEOUT(pixel(), colour, 5000);
}

void TestSwayWallpaper::aStaleSwaySocketIsReported()
{
    // As after sway was restarted under the running Tapestrel.
    QProcessEnvironment stale = withoutSwaybg();
    // A socket name that does not exist in the runtime folder.
    stale.insert(QStringLiteral("SWAYSOCK"), m_runtime.filePath(QStringLiteral("sway-ipc.0.1.sock")));
    SwayWallpaper setter(stale);
    const WallpaperSetter::Result result = setter.apply(m_bitmap);
    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    QVERIFY2(result.message.contains(QStringLiteral("sway could not set the wallpaper")), qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("sway-ipc.0.1.sock")), qPrintable(result.message));
}

void TestSwayWallpaper::aHungSwayIsReportedOnceAndNotAskedAgain()
{
    // A 500 ms timeout gives the 0.5 seconds that the message is checked for.
    SwayWallpaper setter(withoutSwaybg(), QStringLiteral("sway"), 500);
    // While sway is stopped, swaymsg waits for a reply. sway is resumed straight after, so later
    // tests and cleanupTestCase find it answering.
    DesktopTestSupport::signal(m_sway.processId(), SIGSTOP);
    const WallpaperSetter::Result hung = setter.apply(m_bitmap);
    DesktopTestSupport::signal(m_sway.processId(), SIGCONT);
    QVERIFY(!hung.ok);
    QVERIFY(hung.onceARun);
    QVERIFY2(hung.message.contains(QStringLiteral("did not answer swaymsg within 0.5 seconds")),
             qPrintable(hung.message));
    const WallpaperSetter::Result later = setter.apply(m_bitmap);
    // The second apply reports the same message without waiting again.
    QCOMPARE(later.message, hung.message);
}

QTEST_GUILESS_MAIN(TestSwayWallpaper)
#include "tst_SwayWallpaper.moc"
