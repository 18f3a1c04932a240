// One Tapestrel per user and library, over real local sockets in a temporary runtime folder.
#include "TestPictures.h"

#include "platform/InstanceSocket.h"
#include "remote/Protocol.h"
#include "tray/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <future>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// A later start runs in its own thread, as it would in its own process: its claim waits for the first one's
// answer, which the first gives from the test's event loop.
std::future<SingleInstance::Claim> startLater(const QString& dataFolder, const QString& runtimeFolder)
{
    return std::async(std::launch::async, [dataFolder, runtimeFolder] {
        SingleInstance later(dataFolder, runtimeFolder);
        return later.claim();
    });
}

SingleInstance::Claim waitFor(std::future<SingleInstance::Claim>& claim)
{
    // Every step of a claim has its own time limit, so get() below cannot hang for long.
    if (!QTest::qWaitFor(
            [&] { return claim.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; }, 15000))
        qWarning("the later start is still claiming");
    return claim.get();
}

#ifndef Q_OS_WIN // a Windows pipe ends with its program
sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() < int(sizeof(address.sun_path)))
        std::copy(name.begin(), name.end(), address.sun_path);
    return address;
}

// What a crash leaves behind: a socket file nobody listens on.
bool leaveStaleSocket(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A peer of the system's own, not Qt's.
int connectRaw(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = addressOf(path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}
#endif

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(QDir().mkpath(runtime())); }
    void laterStartAsksTheFirstToShowItself();
    void oneRunPerLibrary_data();
    void oneRunPerLibrary();
#ifndef Q_OS_WIN // a socket file with permission bits, which a crash can leave behind
    void withoutTheVariableTheLoginsFolderIsUsed_data();
    void withoutTheVariableTheLoginsFolderIsUsed();
    void socketIsTheUsersOnly();
    void staleSocketFromACrashDoesNotBlockTheStart();
    void theLongestPathASocketTakesWorks();
#endif
    void runningProgramThatDoesNotAnswerIsNotTakenOver();
    void otherRequestsGoToTheHandlerOrAreRefused_data();
    void otherRequestsGoToTheHandlerOrAreRefused();
    void aReplyAfterThePeerLeftGoesNowhere();
    void aPeerThatAsksAndLeavesAtOnceEndsNothing();
    void withoutAPrivateFolderItRunsUnguarded_data();
    void withoutAPrivateFolderItRunsUnguarded();

private:
    QTemporaryDir m_dir;
    QString runtime() const { return m_dir.filePath("runtime"); }
    QString library(const QString& name) const { return m_dir.filePath(name); }
};

#ifndef Q_OS_WIN
void TestSingleInstance::withoutTheVariableTheLoginsFolderIsUsed_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("session"); // how the stand-in for /run/user/UID is made
    QTest::addColumn<bool>("sessionChosen");
    QTest::newRow("the variable wins") << "/elsewhere" << "private" << false;
    QTest::newRow("cron: no variable, the login's private folder") << "" << "private" << true;
    QTest::newRow("a folder others can read is not taken") << "" << "open" << false;
    QTest::newRow("a file is not a folder") << "" << "file" << false;
    QTest::newRow("no login folder at all") << "" << "none" << false;
}

void TestSingleInstance::withoutTheVariableTheLoginsFolderIsUsed()
{
    QFETCH(QString, environment);
    QFETCH(QString, session);
    QFETCH(bool, sessionChosen);
    const QString folder = m_dir.filePath("run-user-" + session);
    if (session == "file") {
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (session != "none") {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, session == "private"
                                                  ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                  : QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                        QFile::ReadOther | QFile::ExeOther));
    }
    const QString chosen = InstanceSocket::loginRuntimeFolder(environment, folder);
    QCOMPARE(chosen, sessionChosen ? folder : environment);
}
#endif

void TestSingleInstance::laterStartAsksTheFirstToShowItself()
{
    auto first = std::make_unique<SingleInstance>(library("lib"), runtime());
    QCOMPARE(first->claim(), SingleInstance::Claim::First);
    QVERIFY(first->path().startsWith(runtime() + "/"));
    QSignalSpy shown(first.get(), &SingleInstance::showRequested);

    auto later = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 1);
    auto again = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(again), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 2);

    // Once the first has ended, the next start is the first again.
    const QString socket = first->path();
    first.reset();
    QVERIFY(!QFileInfo::exists(socket));
    SingleInstance next(library("lib"), runtime());
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
}

void TestSingleInstance::oneRunPerLibrary_data()
{
    QTest::addColumn<QString>("secondLibrary");
    QTest::addColumn<bool>("sameProgram");
    QTest::newRow("the same library folder") << "lib" << true;
    QTest::newRow("the same folder written another way") << "other/../lib/." << true;
#ifdef Q_OS_WIN
    QTest::newRow("the same folder in other letters' case") << "LIB" << true;
#else
    QTest::newRow("the same folder through a symbolic link") << "link" << true;
#endif
    QTest::newRow("another library runs its own Tapestrel") << "other" << false;
}

void TestSingleInstance::oneRunPerLibrary()
{
    QFETCH(QString, secondLibrary);
    QFETCH(bool, sameProgram);
    QVERIFY(QDir().mkpath(library("lib")));
    QVERIFY(QDir().mkpath(library("other")));
    QFile::link(library("lib"), library("link"));
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);

    auto later = startLater(library(secondLibrary), runtime());
    QCOMPARE(waitFor(later),
             sameProgram ? SingleInstance::Claim::AlreadyRunning : SingleInstance::Claim::First);
}

#ifndef Q_OS_WIN
void TestSingleInstance::socketIsTheUsersOnly()
{
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    const QFileInfo socket(first.path());
    QVERIFY(socket.exists());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(socket.permissions() & others, QFileDevice::Permissions());
}

void TestSingleInstance::staleSocketFromACrashDoesNotBlockTheStart()
{
    const QString path = SingleInstance::socketPath(library("lib"), runtime());
    QVERIFY(leaveStaleSocket(path));
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    auto later = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 1);
}

void TestSingleInstance::theLongestPathASocketTakesWorks()
{
    // A socket's address holds only about a hundred bytes of path; a runtime folder deep enough to need all of them
    // still works, so nothing the socket is made through may need more.
    const qsizetype room = qsizetype(sizeof(sockaddr_un{}.sun_path)) - 1;
    const qsizetype name = SingleInstance::socketPath(library("lib"), runtime()).size() - runtime().size();
    QString deep = m_dir.path() + "/";
    deep += QString(room - name - deep.size(), u'r');
    QVERIFY(QDir().mkpath(deep));
    SingleInstance first(library("lib"), deep);
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QCOMPARE(QFile::encodeName(first.path()).size(), room);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    auto later = startLater(library("lib"), deep);
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 1);
}
#endif

void TestSingleInstance::runningProgramThatDoesNotAnswerIsNotTakenOver()
{
    // Something holds the socket and takes connections, but never answers (a program hanging in a dialog).
    const QString path = SingleInstance::socketPath(library("lib"), runtime());
    QLocalServer hung;
    QVERIFY(hung.listen(path));
    auto later = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(later), SingleInstance::Claim::NotAnswering);
    QVERIFY(hung.isListening());
    // The later start left the socket to its holder.
    QLocalSocket probe;
    probe.connectToServer(path);
    QVERIFY(probe.waitForConnected(3000));
}

void TestSingleInstance::otherRequestsGoToTheHandlerOrAreRefused_data()
{
    QTest::addColumn<bool>("handler");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("handled"); // what the handler is given, if it is called
    QTest::addColumn<QByteArray>("answer");  // a piece of what the peer reads; empty: nothing at all
    QTest::newRow("a request line goes to the handler without its newline, and its reply back")
        << true << QByteArray("{\"v\":1}\n") << QByteArray("{\"v\":1}") << QByteArray("handled\n");
    QTest::newRow("only the first line of a connection counts")
        << true << QByteArray("one\ntwo\n") << QByteArray("one") << QByteArray("handled\n");
    QTest::newRow("a request before the program is ready is refused")
        << false << QByteArray("quit\n") << QByteArray() << QByteArray("not ready");
    QTest::newRow("a line over the limit is refused unread")
        << true << QByteArray(Remote::maxLineBytes + 10, 'x') << QByteArray() << QByteArray("longer than 65536 bytes");
    QTest::newRow("a line never finished is dropped in time")
        << true << QByteArray(4096, 'x') << QByteArray() << QByteArray();
}

void TestSingleInstance::otherRequestsGoToTheHandlerOrAreRefused()
{
    QFETCH(bool, handler);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, handled);
    QFETCH(QByteArray, answer);
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QByteArrayList given;
    if (handler) {
        first.setRequestHandler([&given](const QByteArray& line, const SingleInstance::Reply& reply) {
            given << line;
            reply("handled\n");
        });
    }

    QLocalSocket stranger;
    stranger.connectToServer(first.path());
    QVERIFY(stranger.waitForConnected(3000));
    stranger.write(request);
    // The program answers from this thread's event loop, which must keep running meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(stranger.bytesToWrite(), 0, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState,
                              SingleInstance::requestTimeoutMs + 5000);
    const QByteArray read = stranger.readAll();
    QCOMPARE(shown.size(), 0);
    QCOMPARE(given, handled.isNull() ? QByteArrayList() : QByteArrayList{handled});
    if (answer.isEmpty())
        QCOMPARE(read, QByteArray());
    else
        QVERIFY2(read.contains(answer) && read.endsWith('\n'), read.constData());

    // The program still answers a real later start.
    auto later = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 1);
}

void TestSingleInstance::aReplyAfterThePeerLeftGoesNowhere()
{
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    SingleInstance::Reply later;
    first.setRequestHandler([&later](const QByteArray&, const SingleInstance::Reply& reply) { later = reply; });
    {
        QLocalSocket impatient;
        impatient.connectToServer(first.path());
        QVERIFY(impatient.waitForConnected(3000));
        impatient.write("next\n");
        // No blocking wait for the write: the reader is this thread's event loop, run by QTRY (a wait on a
        // Windows pipe would block it).
        QTRY_VERIFY(later);
    }
    // Its socket is gone once the program has seen it close.
    QTest::qWait(200);
    later("done\n");
    auto again = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(again), SingleInstance::Claim::AlreadyRunning);
}

void TestSingleInstance::aPeerThatAsksAndLeavesAtOnceEndsNothing()
{
    // The answer goes to a socket already closed: the write fails, and must not end the program.
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
#ifdef Q_OS_WIN
    QLocalSocket hasty;
    hasty.connectToServer(first.path());
    QVERIFY(hasty.waitForConnected(3000));
    hasty.write("show\n");
    QTRY_COMPARE(hasty.bytesToWrite(), qint64(0)); // a blocking wait would hold the reader, this event loop
    hasty.abort();
#else
    // Qt's own sockets have the process ignore SIGPIPE; the program has none of them, so this case must not.
    struct sigaction ignored {};
    struct sigaction fatal {};
    fatal.sa_handler = SIG_DFL;
    QCOMPARE(::sigaction(SIGPIPE, &fatal, &ignored), 0);
    const auto restore = qScopeGuard([&ignored] { ::sigaction(SIGPIPE, &ignored, nullptr); });
    const int hasty = connectRaw(first.path());
    QVERIFY(hasty >= 0);
    QCOMPARE(::write(hasty, "show\n", 5), ssize_t(5));
    ::close(hasty);
#endif
    QTRY_COMPARE(shown.size(), 1);
    QTest::qWait(100);
    auto later = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 2);
}

void TestSingleInstance::withoutAPrivateFolderItRunsUnguarded_data()
{
    QTest::addColumn<QString>("runtimeFolder");
    QTest::newRow("no runtime folder at all") << QString();
    QTest::newRow("a file where the runtime folder should be") << "not-a-folder";
}

void TestSingleInstance::withoutAPrivateFolderItRunsUnguarded()
{
    QFETCH(QString, runtimeFolder);
    if (!runtimeFolder.isEmpty()) {
        runtimeFolder = m_dir.filePath(runtimeFolder);
        QVERIFY(TestPictures::writeBytes(runtimeFolder, "a file"));
    }
    SingleInstance first(library("lib"), runtimeFolder);
    QCOMPARE(first.claim(), SingleInstance::Claim::Unguarded);
    QVERIFY(!first.problem().isEmpty());
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
