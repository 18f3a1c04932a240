// One Tapestrel per user and library, over real local sockets in a temporary runtime folder.
#include "TestPictures.h"
#ifndef Q_OS_WIN
#include "RawSockets.h"
#endif

#include "core/instance/SingleInstance.h"
#include "core/remote/Protocol.h"
#include "platform/InstanceSocket.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <future>
#include <latch>
#include <memory>
#include <vector>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
// From AddressSanitizer's run-time library; GCC installs no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#define TAPESTREL_HEAP_IN_USE
#elif defined(__GLIBC__)
#include <malloc.h>
#define TAPESTREL_HEAP_IN_USE
#endif

namespace {

// A later start runs in its own thread, as it would in its own process: its claim waits for the first one's
// answer, which the first gives from the test's event loop.
std::future<SingleInstance::Claim> startLater(const QString& dataFolder, const QString& runtimeFolder,
                                              SingleInstance::IfRunning ifRunning = SingleInstance::IfRunning::Show)
{
    return std::async(std::launch::async, [dataFolder, runtimeFolder, ifRunning] {
        SingleInstance later(dataFolder, runtimeFolder);
        return later.claim(ifRunning);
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

#ifdef TAPESTREL_HEAP_IN_USE
// Bytes the program holds on its heap: glibc's count, or AddressSanitizer's when that allocator stands in for it.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return qint64(mallinfo2().uordblks);
#endif
}
#endif

#ifndef Q_OS_WIN
int openDescriptors() { return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::System).size()); }

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
#endif

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(QDir().mkpath(runtime())); }
    void laterStartAsksTheFirstToShowItself();
    void laterStartIntoTheTrayLeavesTheFirstAsItIs_data();
    void laterStartIntoTheTrayLeavesTheFirstAsItIs();
    void oneRunPerLibrary_data();
    void oneRunPerLibrary();
#ifndef Q_OS_WIN // a socket file with permission bits, which a crash can leave behind
    void withoutTheVariableTheLoginsFolderIsUsed_data();
    void withoutTheVariableTheLoginsFolderIsUsed();
    void socketIsTheUsersOnly();
    void staleSocketFromACrashDoesNotBlockTheStart();
    void theLongestPathASocketTakesWorks();
#endif
    void startsAtTheSameMomentMakeOneFirst();
    void aStartHoldingTheLockKeepsOthersOut();
    void runningProgramThatDoesNotAnswerIsNotTakenOver_data();
    void runningProgramThatDoesNotAnswerIsNotTakenOver();
    void slowRequestsAreWaitedForUpToTheirTime();
    void otherRequestsGoToTheHandlerOrAreRefused_data();
    void otherRequestsGoToTheHandlerOrAreRefused();
    void aReplyAfterThePeerLeftGoesNowhere();
    void aPeerThatAsksAndLeavesAtOnceEndsNothing();
    void withoutAPrivateFolderItRunsUnguarded_data();
    void withoutAPrivateFolderItRunsUnguarded();
#ifndef Q_OS_WIN // the system's own sockets: a half-closed connection, descriptors, the socket file
    void aPeerThatEndsItsInputStillGetsItsAnswer_data();
    void aPeerThatEndsItsInputStillGetsItsAnswer();
    void anEndingProgramLeavesANewerSocketAlone();
    void connectionsThatNeverFinishTheirRequestWaitInTheQueue();
    void aRequestWaitingForItsAnswerKeepsNoCopyOfIt();
    void withoutDescriptorsLeftItWaitsInsteadOfSpinning();
#endif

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

void TestSingleInstance::laterStartIntoTheTrayLeavesTheFirstAsItIs_data()
{
    QTest::addColumn<bool>("ready");
    QTest::newRow("the first takes requests") << true;
    QTest::newRow("the first is still starting and refuses requests") << false;
}

void TestSingleInstance::laterStartIntoTheTrayLeavesTheFirstAsItIs()
{
    QFETCH(bool, ready);
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QList<QByteArray> asked;
    if (ready) {
        first.setRequestHandler([&asked](const QByteArray& line, const SingleInstance::Reply& reply) {
            asked << line;
            reply(Remote::encodeReply({true, "Picture: (the built-in picture)"}));
        });
    }

    auto later = startLater(library("lib"), runtime(), SingleInstance::IfRunning::LeaveAsIs);
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 0);
    // Asked only how it is, which changes nothing.
    if (ready) {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(Remote::decodeRequest(asked[0]).request->verb, Remote::Verb::Status);
    }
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
    QVERIFY(RawSockets::leaveStale(path));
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

void TestSingleInstance::startsAtTheSameMomentMakeOneFirst()
{
    // Each start in a thread of its own, all released at once; the one that comes first answers the others from its
    // thread's event loop until the test ends it.
    constexpr int starts = 8;
    std::latch together(starts);
    std::atomic<int> claimed = 0;
    std::vector<SingleInstance::Claim> claims(starts, SingleInstance::Claim::Unguarded);
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < starts; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            SingleInstance start(library("lib"), runtime());
            together.arrive_and_wait();
            claims[size_t(i)] = start.claim();
            ++claimed;
            if (claims[size_t(i)] == SingleInstance::Claim::First)
                QEventLoop().exec();
        }));
        threads.back()->start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(claimed.load(), starts, 20000);
    for (const auto& thread : threads) {
        thread->quit();
        QVERIFY(thread->wait(5000));
    }
    QCOMPARE(std::count(claims.begin(), claims.end(), SingleInstance::Claim::First), 1);
    QCOMPARE(std::count(claims.begin(), claims.end(), SingleInstance::Claim::AlreadyRunning), starts - 1);
}

void TestSingleInstance::aStartHoldingTheLockKeepsOthersOut()
{
    // Another start has the lock and is still finding out whether a program runs (it may hang on one that does).
    QLockFile other(SingleInstance::socketPath(library("lib"), runtime()) + ".lock");
    QVERIFY(other.tryLock(0));
    SingleInstance later(library("lib"), runtime());
    QCOMPARE(later.claim(), SingleInstance::Claim::NotAnswering);
    QVERIFY2(later.problem().contains("lock"), qPrintable(later.problem()));
    QVERIFY(!QFileInfo::exists(later.path()));

    other.unlock();
    QCOMPARE(later.claim(), SingleInstance::Claim::First);
}

void TestSingleInstance::runningProgramThatDoesNotAnswerIsNotTakenOver_data()
{
    QTest::addColumn<bool>("queueFull");
    QTest::addColumn<bool>("intoTheTray"); // the later start only asks how it is
    QTest::newRow("it takes the connection but never answers (hanging in a dialog)") << false << false;
    QTest::newRow("it takes the connection but never answers a start into the tray") << false << true;
#ifndef Q_OS_WIN
    QTest::newRow("it takes no connection and its queue is full (stopped)") << true << false;
#endif
}

void TestSingleInstance::runningProgramThatDoesNotAnswerIsNotTakenOver()
{
    QFETCH(bool, queueFull);
    QFETCH(bool, intoTheTray);
    const QString path = SingleInstance::socketPath(library("lib"), runtime());
#ifndef Q_OS_WIN
    if (queueFull) {
        std::vector<int> stopped = RawSockets::listenWithAFullQueue(path);
        const auto close = qScopeGuard([&stopped] { RawSockets::closeAll(stopped); });
        QVERIFY(stopped.size() > 1);
        const ino_t socket = inodeOf(path);
        QVERIFY(socket != 0);
        SingleInstance later(library("lib"), runtime());
        QCOMPARE(later.claim(), SingleInstance::Claim::NotAnswering);
        // The socket is still the stopped program's, for when it wakes up.
        QCOMPARE(inodeOf(path), socket);
        return;
    }
#else
    QVERIFY(!queueFull); // a pipe has no queue to fill
#endif
    QLocalServer hung;
    QVERIFY(hung.listen(path));
    auto later = startLater(library("lib"), runtime(),
                            intoTheTray ? SingleInstance::IfRunning::LeaveAsIs : SingleInstance::IfRunning::Show);
    QCOMPARE(waitFor(later), SingleInstance::Claim::NotAnswering);
    QVERIFY(hung.isListening());
    // The later start left the socket to its holder.
    QLocalSocket probe;
    probe.connectToServer(path);
    QVERIFY(probe.waitForConnected(3000));
}

void TestSingleInstance::slowRequestsAreWaitedForUpToTheirTime()
{
    // Both at once, to keep the test short: a request finished just before its time is up, and one sent in two
    // halves well apart. Neither is dropped early.
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QByteArrayList given;
    first.setRequestHandler([&given](const QByteArray& line, const SingleInstance::Reply& reply) {
        given << line;
        reply(line + " done\n");
    });
    QLocalSocket late;
    QLocalSocket halves;
    for (QLocalSocket* peer : {&late, &halves}) {
        peer->connectToServer(first.path());
        QVERIFY(peer->waitForConnected(3000));
    }
    QElapsedTimer since;
    since.start();
    late.write("la");
    halves.write("first half, ");

    QTest::qWait(5000);
    QCOMPARE(halves.state(), QLocalSocket::ConnectedState);
    halves.write("second half\n");
    QTRY_COMPARE_WITH_TIMEOUT(halves.state(), QLocalSocket::UnconnectedState, 3000);
    QCOMPARE(halves.readAll(), QByteArray("first half, second half done\n"));

    QTest::qWait(int(SingleInstance::requestTimeoutMs - 1000 - since.elapsed()));
    QCOMPARE(late.state(), QLocalSocket::ConnectedState);
    late.write("te\n");
    QTRY_COMPARE_WITH_TIMEOUT(late.state(), QLocalSocket::UnconnectedState, 3000);
    QCOMPARE(late.readAll(), QByteArray("late done\n"));
    QCOMPARE(given, QByteArrayList({"first half, second half", "late"}));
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
    QTest::newRow("a line of exactly the limit goes to the handler")
        << true << QByteArray(Remote::maxLineBytes, 'x') + '\n' << QByteArray(Remote::maxLineBytes, 'x')
        << QByteArray("handled\n");
    QTest::newRow("a line one byte over the limit is refused")
        << true << QByteArray(Remote::maxLineBytes + 1, 'x') + '\n' << QByteArray()
        << QByteArray("longer than 65536 bytes");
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
    const int hasty = RawSockets::connectTo(first.path());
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
    QTest::addColumn<QString>("runtimeFolder"); // in the test's folder; "deep" is made as deep as it is useless
    QTest::addColumn<QString>("why");
    QTest::newRow("no runtime folder at all") << QString() << "no private runtime folder ($XDG_RUNTIME_DIR)";
    QTest::newRow("a file where the runtime folder should be") << "not-a-folder" << "is not a folder";
    QTest::newRow("a runtime folder that does not exist") << "gone" << "does not exist";
#ifndef Q_OS_WIN
    QTest::newRow("a runtime folder too deep for a socket's address") << "deep" << "too long for a socket";
#endif
}

void TestSingleInstance::withoutAPrivateFolderItRunsUnguarded()
{
    QFETCH(QString, runtimeFolder);
    QFETCH(QString, why);
    if (runtimeFolder == "not-a-folder") {
        runtimeFolder = m_dir.filePath(runtimeFolder);
        QVERIFY(TestPictures::writeBytes(runtimeFolder, "a file"));
    } else if (runtimeFolder == "gone") {
        runtimeFolder = m_dir.filePath(runtimeFolder);
#ifndef Q_OS_WIN
    } else if (runtimeFolder == "deep") {
        // One byte more than the deepest that works (theLongestPathASocketTakesWorks).
        const qsizetype room = qsizetype(sizeof(sockaddr_un{}.sun_path)) - 1;
        const qsizetype name = SingleInstance::socketPath(library("lib"), runtime()).size() - runtime().size();
        runtimeFolder = m_dir.path() + "/";
        runtimeFolder += QString(room - name - runtimeFolder.size() + 1, u'r');
        QVERIFY(QDir().mkpath(runtimeFolder));
#endif
    }
    SingleInstance first(library("lib"), runtimeFolder);
    QCOMPARE(first.claim(), SingleInstance::Claim::Unguarded);
    QVERIFY2(first.problem().contains(why), qPrintable(first.problem()));
    QVERIFY2(first.problem().contains(QDir::toNativeSeparators(runtimeFolder)), qPrintable(first.problem()));
    // The command line tells the same before it asks anything.
    QCOMPARE(SingleInstance::guardProblem(library("lib"), runtimeFolder), first.problem());
}

#ifndef Q_OS_WIN
void TestSingleInstance::aPeerThatEndsItsInputStillGetsItsAnswer_data()
{
    // What a script does with shutdown(SHUT_WR), or `nc -N`, once its request is sent.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("within"); // ms until the program has closed the connection
    QTest::newRow("a request whose answer comes later (a wallpaper being set)")
        << QByteArray("{\"v\":1,\"verb\":\"next\"}\n") << QByteArray("later\n") << 3000;
    QTest::newRow("the earlier versions' show request") << QByteArray("show\n") << QByteArray("shown\n") << 3000;
    QTest::newRow("a request never finished is dropped at once, not when its time is up")
        << QByteArray("{\"v\":1,\"ve") << QByteArray() << 3000;
}

void TestSingleInstance::aPeerThatEndsItsInputStillGetsItsAnswer()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(int, within);
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    int handled = 0;
    first.setRequestHandler([&first, &handled](const QByteArray&, const SingleInstance::Reply& reply) {
        ++handled;
        QTimer::singleShot(500, &first, [reply] { reply("later\n"); });
    });
    const int peer = RawSockets::connectTo(first.path());
    QVERIFY(peer >= 0);
    const auto close = qScopeGuard([peer] { ::close(peer); });
    QCOMPARE(::write(peer, request.constData(), size_t(request.size())), ssize_t(request.size()));
    QCOMPARE(::shutdown(peer, SHUT_WR), 0);
    QCOMPARE(RawSockets::readToTheEnd(peer, within), answer);
    QCOMPARE(handled, answer == "later\n" ? 1 : 0);
}

void TestSingleInstance::anEndingProgramLeavesANewerSocketAlone()
{
    auto first = std::make_unique<SingleInstance>(library("lib"), runtime());
    QCOMPARE(first->claim(), SingleInstance::Claim::First);
    const QString path = first->path();
    // Another program put its own socket in its place, as one does that finds the socket gone.
    const QString made = runtime() + "/newer";
    const int newer = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const auto close = qScopeGuard([newer] { ::close(newer); });
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(made).constData());
    QCOMPARE(::bind(newer, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    QCOMPARE(::listen(newer, 5), 0);
    QCOMPARE(::rename(QFile::encodeName(made).constData(), QFile::encodeName(path).constData()), 0);

    first.reset();
    QVERIFY(QFileInfo::exists(path));
    const int probe = RawSockets::connectTo(path);
    QVERIFY(probe >= 0);
    ::close(probe);
}

void TestSingleInstance::connectionsThatNeverFinishTheirRequestWaitInTheQueue()
{
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    const int before = openDescriptors();
    // Each sends all a request may hold, without its newline, and waits; as many as get in within two seconds.
    const QByteArray most(Remote::maxLineBytes, 'x');
    std::vector<int> flood;
    const auto close = qScopeGuard([&flood] { RawSockets::closeAll(flood); });
    const QDeadlineTimer until(2000);
    while (flood.size() < 400 && !until.hasExpired()) {
        const int peer = RawSockets::connectTo(first.path(), false);
        if (peer < 0) {
            QTest::qWait(10); // the queue is full: the program takes some, or none
            continue;
        }
        flood.push_back(peer);
        QCOMPARE(::send(peer, most.constData(), size_t(most.size()), MSG_NOSIGNAL), ssize_t(most.size()));
    }
    QTest::qWait(300);
    const int taken = openDescriptors() - before - int(flood.size());
    QVERIFY2(taken <= SingleInstance::maxWaitingConnections, qPrintable(QString::number(taken)));
    QVERIFY2(taken >= SingleInstance::maxWaitingConnections / 2, qPrintable(QString::number(taken)));

    // Once they are gone, the program takes connections again, and their descriptors are all given back.
    RawSockets::closeAll(flood);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    auto later = startLater(library("lib"), runtime());
    QCOMPARE(waitFor(later), SingleInstance::Claim::AlreadyRunning);
    QCOMPARE(shown.size(), 1);
    QTRY_COMPARE(openDescriptors(), before);
}

void TestSingleInstance::aRequestWaitingForItsAnswerKeepsNoCopyOfIt()
{
#ifndef TAPESTREL_HEAP_IN_USE
    QFAIL("the heap's use cannot be read here (glibc's mallinfo2() or AddressSanitizer's count)");
#else
    // Many callers whose answers take long (a desktop that is slow to set the wallpaper), each with the longest
    // request there is: what they sent was handed over and is not kept while they wait.
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    std::vector<SingleInstance::Reply> waiting;
    first.setRequestHandler(
        [&waiting](const QByteArray&, const SingleInstance::Reply& reply) { waiting.push_back(reply); });
    constexpr int callers = 40;
    const QByteArray longest = QByteArray(Remote::maxLineBytes, 'x') + '\n';
    std::vector<int> peers;
    const auto close = qScopeGuard([&peers] { RawSockets::closeAll(peers); });
    const qint64 before = heapInUse();
    for (int i = 0; i < callers; ++i) {
        peers.push_back(RawSockets::connectTo(first.path()));
        QVERIFY(peers.back() >= 0);
        QCOMPARE(::send(peers.back(), longest.constData(), size_t(longest.size()), MSG_NOSIGNAL),
                 ssize_t(longest.size()));
    }
    QTRY_COMPARE(int(waiting.size()), callers);
    const qint64 kept = heapInUse() - before;
    QVERIFY2(kept < callers * 8 * 1024, qPrintable(QStringLiteral("%1 bytes kept").arg(kept)));
    for (const SingleInstance::Reply& reply : waiting)
        reply("done\n");
    for (const int peer : peers)
        QCOMPARE(RawSockets::readToTheEnd(peer, 3000), QByteArray("done\n"));
#endif
}

void TestSingleInstance::withoutDescriptorsLeftItWaitsInsteadOfSpinning()
{
    SingleInstance first(library("lib"), runtime());
    QCOMPARE(first.claim(), SingleInstance::Claim::First);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    // A later start waits in the queue while the program has no descriptor left to take it with.
    const int later = RawSockets::connectTo(first.path());
    QVERIFY(later >= 0);
    const auto closeLater = qScopeGuard([later] { ::close(later); });
    QCOMPARE(::write(later, "show\n", 5), ssize_t(5));

    rlimit limits{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limits), 0);
    const rlimit lower{std::min<rlim_t>(limits.rlim_cur, 1024), limits.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lower), 0);
    std::vector<int> taken;
    const auto giveBack = [&] {
        RawSockets::closeAll(taken);
        ::setrlimit(RLIMIT_NOFILE, &limits);
    };
    auto giveBackAtEnd = qScopeGuard(giveBack);
    for (int fd; (fd = ::dup(0)) >= 0;)
        taken.push_back(fd);
    QCOMPARE(errno, EMFILE);

    // Asking again at once, on a socket that stays readable, wakes the event loop thousands of times a second and
    // takes all the processor it gets; waiting between tries wakes it a few times.
    int wakeUps = 0;
    QEventLoop second;
    const QMetaObject::Connection counting = connect(QAbstractEventDispatcher::instance(),
                                                     &QAbstractEventDispatcher::awake, [&wakeUps] { ++wakeUps; });
    QTimer::singleShot(1000, &second, &QEventLoop::quit);
    second.exec();
    disconnect(counting);
    QVERIFY2(wakeUps < 100, qPrintable(QStringLiteral("%1 wake-ups in one second").arg(wakeUps)));
    QCOMPARE(shown.size(), 0);

    // Descriptors free again: the waiting start is answered.
    giveBackAtEnd.dismiss();
    giveBack();
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, 3000);
    QCOMPARE(RawSockets::readToTheEnd(later, 3000), QByteArray("shown\n"));
}
#endif

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
