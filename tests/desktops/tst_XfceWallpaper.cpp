/*
 * Checks XfceWallpaper against a real xfconfd on the session bus. The helpers reach xfconfd
 * through blocking calls that wait at most 5 s, and they read back every property under /backdrop
 * of the xfce4-desktop channel. Each test starts from a fresh folder holding a red bitmap and an
 * emptied /backdrop. The tests that need locks write administrator settings into a temporary XDG
 * config folder and stop xfconfd, so that the bus starts it again with those settings. They then
 * restart it with /etc/xdg before checking, so that later tests see the usual settings again.
 */
#include "platform/linux/XfceWallpaper.h"

#include "DesktopTestSupport.h"

#include "core/library/Picture.h"
#include "core/wallpaper/Wallpaper.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

// Against the real xfconfd, which the private session bus starts on the first call.
class TestXfceWallpaper : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void aFreshDesktopGetsAPicturePerMonitor_data();
    void aFreshDesktopGetsAPicturePerMonitor();
    void everyPictureXfceKnowsIsReplaced();
    void eachChangeIsAFileXfceHasNotSeen();
    void aLockedSettingIsReported();
    void aMonitorThatRefusesLeavesTheOthersTheirPictures();
    void aHungServiceIsReportedOnceAndNotAskedAgain();

private:
    static QDBusMessage xfconf(const QString& method, const QVariantList& arguments);
    static QVariantMap backdrop();
    static void set(const QString& property, const QVariant& value);
    static qint64 xfconfdPid();
    static void useAdministratorSettings(const QTemporaryDir& system, const QString& xml);
    static void restartXfconfd(const QString& systemConfigFolders);

    std::unique_ptr<QTemporaryDir> m_folder; // a fresh one for each test
    QString m_bitmap;
};

// Sends one Xfconf method call and waits for its reply. When the call fails or runs past 5000 ms,
// the returned message is an error message instead of a reply.
QDBusMessage TestXfceWallpaper::xfconf(const QString& method, const QVariantList& arguments)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"), QStringLiteral("/org/xfce/Xfconf"),
                                       QStringLiteral("org.xfce.Xfconf"), method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

QVariantMap TestXfceWallpaper::backdrop()
{
    const QDBusMessage reply =
        xfconf(QStringLiteral("GetAllProperties"), {QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop")});
    // qdbus_cast unpacks the dictionary, which maps each full property path to its value. A failed
    // call also gives an empty map, so an empty result cannot tell "nothing set" from "no answer".
    return reply.type() == QDBusMessage::ReplyMessage ? qdbus_cast<QVariantMap>(reply.arguments().value(0))
                                                      : QVariantMap{};
}

// Starts xfconfd again with the administrator's settings for the desktop's channel, written under `system` (a folder
// of XDG_CONFIG_DIRS). In `xml`, %1 stands for this user's name, for the locks.
void TestXfceWallpaper::useAdministratorSettings(const QTemporaryDir& system, const QString& xml)
{
    // xfconfd looks for the channel's system file at this relative path under each XDG_CONFIG_DIRS
    // folder.
    const QString channel = system.filePath(QStringLiteral("xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml"));
    QVERIFY(QDir().mkpath(QFileInfo(channel).absolutePath()));
    QFile file(channel);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Substitutes the effective user's login name from getpwuid(geteuid()) for %1, so the locked
    // attribute names this user.
    file.write(xml.arg(QString::fromLocal8Bit(getpwuid(geteuid())->pw_name)).toUtf8());
    file.close();
    restartXfconfd(system.path());
}

void TestXfceWallpaper::set(const QString& property, const QVariant& value)
{
    const QDBusMessage reply = xfconf(QStringLiteral("SetProperty"), {QStringLiteral("xfce4-desktop"), property,
                                                                      QVariant::fromValue(QDBusVariant(value))});
    // SetProperty takes a D-Bus variant, hence the QDBusVariant wrapper above. A failure is
    // recorded, but QVERIFY2 only returns from this helper, not from the calling test.
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
}

qint64 TestXfceWallpaper::xfconfdPid()
{
    const QDBusReply<uint> pid =
        QDBusConnection::sessionBus().interface()->servicePid(QStringLiteral("org.xfce.Xfconf"));
    // An invalid reply means no process owns org.xfce.Xfconf, and 0 then stands for "not running".
    return pid.isValid() ? pid.value() : 0;
}

// xfconfd reads the administrator's settings (XDG_CONFIG_DIRS) when the bus starts it.
void TestXfceWallpaper::restartXfconfd(const QString& systemConfigFolders)
{
    // UpdateActivationEnvironment changes only the environment of services the bus starts later. A
    // running xfconfd keeps its old settings, which is why it is stopped below.
    QDBusMessage update = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("UpdateActivationEnvironment"));
    // Marshalling this a{ss} map needs the meta type registered in initTestCase.
    update << QVariant::fromValue(QMap<QString, QString>{{QStringLiteral("XDG_CONFIG_DIRS"), systemConfigFolders}});
    QCOMPARE(QDBusConnection::sessionBus().call(update).type(), QDBusMessage::ReplyMessage);
    if (const qint64 pid = xfconfdPid()) {
        DesktopTestSupport::signal(pid, SIGTERM);
        // Waits until the name is gone, so that the next call makes the bus start a new xfconfd
        // instead of reaching the one that is exiting.
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.xfce.Xfconf")));
    }
}

void TestXfceWallpaper::initTestCase()
{
    // Without this registration, the UpdateActivationEnvironment argument could not be sent.
    qDBusRegisterMetaType<QMap<QString, QString>>();
}

void TestXfceWallpaper::init()
{
    // A new folder for each test, so the file count in eachChangeIsAFileXfceHasNotSeen sees no
    // copies left by earlier tests.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_bitmap = m_folder->filePath(QStringLiteral("Tapestrel.bmp"));
    // The third argument, true, resets the whole /backdrop subtree. The reply is ignored because
    // the next line checks the outcome.
    xfconf(QStringLiteral("ResetProperty"), {QStringLiteral("xfce4-desktop"), QStringLiteral("/backdrop"), true});
    QVERIFY(backdrop().isEmpty());
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::red));
}

void TestXfceWallpaper::cleanupTestCase()
{
    // A test that fails between SIGSTOP and SIGCONT could leave xfconfd stopped. Sending SIGCONT
    // to a running process changes nothing.
    if (const qint64 pid = xfconfdPid())
        DesktopTestSupport::signal(pid, SIGCONT);
}

void TestXfceWallpaper::aFreshDesktopGetsAPicturePerMonitor_data()
{
    QTest::addColumn<bool>("fromTheWallpapersThread");
    QTest::newRow("told on the GUI thread") << false;
    // There the monitors are only known as the GUI thread saw them when it asked.
    QTest::newRow("told from the wallpaper's own thread") << true;
}

void TestXfceWallpaper::aFreshDesktopGetsAPicturePerMonitor()
{
    QFETCH(bool, fromTheWallpapersThread);
    // The same setter serves both rows: it is called directly, or through a Wallpaper that reports
    // on its finished signal.
    XfceWallpaper setter;
    if (fromTheWallpapersThread) {
        Wallpaper wallpaper(m_bitmap, setter);
        QSignalSpy finished(&wallpaper, &Wallpaper::finished);
        wallpaper.set(Picture::builtin());
        // Waits up to 10 s for exactly one finished emission. Its first argument carries a
        // Wallpaper::Done.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        const auto outcome = finished[0][0].value<Wallpaper::Done>();
        QVERIFY2(outcome.ok(), qPrintable(outcome.problem()));
    } else {
        const WallpaperSetter::Result result = setter.apply(m_bitmap);
        QVERIFY2(result.ok, qPrintable(result.message));
    }

    QVariantMap expected;
    // Builds the exact map expected after one apply on a fresh desktop. Each screen gets a
    // last-image pointing at the bitmap's "-a" sibling and an image-style of 5. For the screen
    // "screen", this gives /backdrop/screen0/monitorscreen/workspace0/last-image =
    // <folder>/Tapestrel-a.bmp.
    for (QScreen* screen : QGuiApplication::screens()) {
        const QString workspace = QStringLiteral("/backdrop/screen0/monitor%1/workspace0/").arg(screen->name());
        expected[workspace + QStringLiteral("last-image")] = m_folder->filePath(QStringLiteral("Tapestrel-a.bmp"));
        expected[workspace + QStringLiteral("image-style")] = 5;
    }
    // The whole map is compared, so any extra property written by the setter fails the test.
    QCOMPARE(backdrop(), expected);
    // Under Xvfb the one output is called "screen", as xfdesktop would name it.
    QVERIFY(expected.contains(QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/last-image")));
}

void TestXfceWallpaper::everyPictureXfceKnowsIsReplaced()
{
    // These workspaces name monitors and a second workspace that need not exist on this display.
    // The expected map below still has every one of them pointing at the new picture.
    const QString office = QStringLiteral("/backdrop/screen0/monitorDP-1/workspace0/");
    const QString home = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/");
    const QString second = QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace1/");
    set(office + QStringLiteral("last-image"), QStringLiteral("/usr/share/backgrounds/old.png"));
    set(office + QStringLiteral("image-style"), 3); // the user's own choice: kept
    set(home + QStringLiteral("last-image"), QStringLiteral("/usr/share/backgrounds/old.png"));
    set(home + QStringLiteral("image-style"), 0); // "None" would hide the picture
    set(second + QStringLiteral("last-image"), QStringLiteral("/usr/share/backgrounds/old.png"));

    XfceWallpaper setter;
    const WallpaperSetter::Result result = setter.apply(m_bitmap);
    QVERIFY2(result.ok, qPrintable(result.message));

    const QString shown = m_folder->filePath(QStringLiteral("Tapestrel-a.bmp"));
    const QVariantMap expected{
        {office + QStringLiteral("last-image"), shown}, {office + QStringLiteral("image-style"), 3},
        {home + QStringLiteral("last-image"), shown},   {home + QStringLiteral("image-style"), 5},
        {second + QStringLiteral("last-image"), shown}, {second + QStringLiteral("image-style"), 5},
    };
    // The exact comparison also shows that no workspace for the display's own screen is added when
    // workspaces are already known. The style 3 stays, style 0 becomes 5, and a missing style is
    // set to 5.
    QCOMPARE(backdrop(), expected);
}

void TestXfceWallpaper::eachChangeIsAFileXfceHasNotSeen()
{
    XfceWallpaper setter;
    const QString property = QStringLiteral("/backdrop/screen0/monitorscreen/workspace0/last-image");
    QStringList shown;
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    // The same setter and the same bitmap path are used each round. Only the colour written to the
    // bitmap changes.
    for (const QColor& colour : colours) {
        QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, colour));
        const WallpaperSetter::Result result = setter.apply(m_bitmap);
        QVERIFY2(result.ok, qPrintable(result.message));
        const QString current = backdrop().value(property).toString();
        // The path must differ from the previous round, so that xfdesktop sees a new file rather
        // than one it has already shown.
        if (!shown.isEmpty())
            QVERIFY(current != shown.last());
        // The pixel at (10, 10) shows that the file now named holds this round's colour, not an
        // older copy.
        QCOMPARE(QImage(current).pixelColor(10, 10), colour);
        shown << current;
    }
    // Two names take turns, so old pictures do not pile up beside the bitmap.
    QCOMPARE(shown.at(2), shown.at(0));
    // Exactly two files remain: the bitmap, and the copy now shown. The copy shown before has been
    // removed.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), 2);
}

void TestXfceWallpaper::aLockedSettingIsReported()
{
    QTemporaryDir system;
    // The administrator locks the desktop's settings for this user.
    useAdministratorSettings(
        system, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<channel name=\"xfce4-desktop\" version=\"1.0\" locked=\"%1\">\n"
                               " <property name=\"backdrop\" type=\"empty\"><property name=\"screen0\" type=\"empty\">"
                               "<property name=\"monitorscreen\" type=\"empty\"><property name=\"workspace0\" "
                               "type=\"empty\"><property name=\"last-image\" type=\"string\" value=\"/admin.png\"/>"
                               "</property></property></property></property>\n</channel>\n"));

    XfceWallpaper setter;
    const WallpaperSetter::Result result = setter.apply(m_bitmap);
    // Restores the usual settings before any check, because a failing QVERIFY returns at once and
    // would leave the lock in place for the tests after it.
    restartXfconfd(QStringLiteral("/etc/xdg"));

    QVERIFY(!result.ok);
    QVERIFY(result.onceARun);
    // The message must name the refusal, carry the system's "Permission denied", and name the
    // bitmap.
    QVERIFY2(result.message.contains(QStringLiteral("XFCE refused")), qPrintable(result.message));
    QVERIFY2(result.message.contains(QStringLiteral("Permission denied")), qPrintable(result.message));
    QVERIFY2(result.message.contains(m_bitmap), qPrintable(result.message));
}

void TestXfceWallpaper::aMonitorThatRefusesLeavesTheOthersTheirPictures()
{
    QTemporaryDir system;
    // Two monitors; the administrator locks the second one's picture only.
    useAdministratorSettings(
        system,
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<channel name=\"xfce4-desktop\" version=\"1.0\">\n"
                       " <property name=\"backdrop\" type=\"empty\"><property name=\"screen0\" type=\"empty\">"
                       "<property name=\"monitorA\" type=\"empty\"><property name=\"workspace0\" type=\"empty\">"
                       "<property name=\"last-image\" type=\"string\" value=\"/a.png\"/></property></property>"
                       "<property name=\"monitorB\" type=\"empty\"><property name=\"workspace0\" type=\"empty\">"
                       "<property name=\"last-image\" type=\"string\" value=\"/b.png\" locked=\"%1\"/>"
                       "</property></property></property></property>\n</channel>\n"));

    XfceWallpaper setter;
    // Green, unlike the red bitmap written by init, so the pixel check below can only pass on this
    // apply's picture.
    QVERIFY(DesktopTestSupport::writeBitmap(m_bitmap, Qt::green));
    const WallpaperSetter::Result first = setter.apply(m_bitmap);
    // Read while the xfconfd that refused monitor B is still running, before the restart below.
    const QString shownOnA = backdrop().value(QStringLiteral("/backdrop/screen0/monitorA/workspace0/last-image")).toString();
    restartXfconfd(QStringLiteral("/etc/xdg"));

    // One monitor refusing makes the whole apply report failure.
    QVERIFY(!first.ok);
    // Monitor A took the new picture: its file must still be there, even though monitor B refused it.
    QVERIFY2(shownOnA.startsWith(m_folder->path()), qPrintable(shownOnA));
    QVERIFY2(QFileInfo::exists(shownOnA), qPrintable(shownOnA));
    QCOMPARE(QImage(shownOnA).pixelColor(10, 10), QColor(Qt::green));
}

void TestXfceWallpaper::aHungServiceIsReportedOnceAndNotAskedAgain()
{
    const qint64 xfconfd = xfconfdPid();
    // Earlier calls, including init's reset, have made the bus start xfconfd, so it has a pid
    // here.
    QVERIFY(xfconfd > 0);
    // The 500 given to this setter is what appears below as 0.5 seconds.
    XfceWallpaper setter(QDBusConnection::sessionBus(), 500);
    // A stopped xfconfd receives calls but never answers them. SIGCONT follows at once, before any
    // check could return early.
    DesktopTestSupport::signal(xfconfd, SIGSTOP);
    const WallpaperSetter::Result hung = setter.apply(m_bitmap);
    DesktopTestSupport::signal(xfconfd, SIGCONT);

    QVERIFY(!hung.ok);
    QVERIFY(hung.onceARun);
    QVERIFY2(hung.message.contains(QStringLiteral("did not answer within 0.5 seconds")), qPrintable(hung.message));
    // Answering again does not matter for this run: every change would risk the same wait.
    const WallpaperSetter::Result later = setter.apply(m_bitmap);
    QVERIFY(!later.ok);
    QCOMPARE(later.message, hung.message);
    // The backdrop is still empty, so neither apply left a property behind, not even after xfconfd
    // resumed.
    QVERIFY(backdrop().isEmpty());
}

QTEST_MAIN(TestXfceWallpaper)
#include "tst_XfceWallpaper.moc"
