// The calling side of the command line against programs that answer, answer badly or not at all, over real local
// sockets in a temporary runtime folder. The call runs in a thread of its own, as in its own process, while the
// test's event loop plays the program.
#include "core/remote/RemoteClient.h"
#ifndef Q_OS_WIN
#include "RawSockets.h"
#endif

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

// How the program at the other end behaves.
enum class Program {
    None,          // nothing at the socket's path
    LeftByACrash,  // a socket file nobody listens on
    Stopped,       // it holds the socket, takes nothing, and its queue is full
    Silent,        // it takes the request and never answers (hanging in a dialog, or stopped after taking it)
    ClosesAtOnce,  // it takes the request and closes without a word
    Answers,       // it answers with `answer`
};

constexpr auto bound = 1500ms;

// An answer of exactly `bytes` bytes, its newline not counted.
QByteArray answerOf(qsizetype bytes)
{
    const QByteArray head = "{\"v\":1,\"ok\":true,\"message\":\"";
    return head + QByteArray(bytes - head.size() - 2, 'x') + "\"}\n";
}

} // namespace

class TestRemoteClient : public QObject {
    Q_OBJECT
private slots:
    void sendTellsWhatBecameOfTheRequest_data();
    void sendTellsWhatBecameOfTheRequest();
    void presenceIsTold_data();
    void presenceIsTold();
    void cleanup();

private:
    // Plays `program` at the socket's path until the test function ends.
    bool play(Program program, const QByteArray& answer = {});

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("tapestrel-socket"); }
    std::unique_ptr<QLocalServer> m_server;
    std::vector<std::unique_ptr<QLocalSocket>> m_peers;
#ifndef Q_OS_WIN
    std::vector<int> m_raw;
#endif
};

void TestRemoteClient::cleanup()
{
    m_peers.clear();
    m_server.reset();
#ifndef Q_OS_WIN
    RawSockets::closeAll(m_raw);
#endif
    QFile::remove(path());
}

bool TestRemoteClient::play(Program program, const QByteArray& answer)
{
    switch (program) {
    case Program::None:
        return true;
#ifndef Q_OS_WIN
    case Program::LeftByACrash:
        return RawSockets::leaveStale(path());
    case Program::Stopped:
        m_raw = RawSockets::listenWithAFullQueue(path());
        return m_raw.size() > 1;
#else
    case Program::LeftByACrash:
    case Program::Stopped:
        return false;
#endif
    case Program::Silent:
    case Program::ClosesAtOnce:
    case Program::Answers:
        break;
    }
    m_server = std::make_unique<QLocalServer>();
    connect(m_server.get(), &QLocalServer::newConnection, this, [this, program, answer] {
        while (QLocalSocket* peer = m_server->nextPendingConnection()) {
            m_peers.emplace_back(peer);
            connect(peer, &QLocalSocket::readyRead, this, [peer, program, answer] {
                if (!peer->canReadLine() || program == Program::Silent)
                    return;
                peer->readAll();
                peer->write(answer);
                peer->disconnectFromServer();
            });
        }
    });
    return m_server->listen(path());
}

void TestRemoteClient::sendTellsWhatBecameOfTheRequest_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("an answer") << int(Program::Answers) << QByteArray("{\"v\":1,\"ok\":true,\"message\":\"done\"}\n")
                               << true << "done";
    QTest::newRow("a refusal, with the window's words")
        << int(Program::Answers) << QByteArray("{\"v\":1,\"ok\":false,\"message\":\"Please Select\"}\n") << false
        << "Please Select";
    QTest::newRow("an answer of exactly the size limit")
        << int(Program::Answers) << answerOf(Remote::maxLineBytes) << true << QString(Remote::maxLineBytes - 30, 'x');
    QTest::newRow("an answer one byte longer is not understood")
        << int(Program::Answers) << answerOf(Remote::maxLineBytes + 1) << false << "not understood";
    QTest::newRow("an answer of another kind is not understood")
        << int(Program::Answers) << QByteArray("shown\n") << false << "not understood";
    QTest::newRow("a program that never answers is given up on at the bound")
        << int(Program::Silent) << QByteArray() << false << "did not answer within 1.5 seconds.";
    QTest::newRow("a program that closes without answering")
        << int(Program::ClosesAtOnce) << QByteArray() << false << "did not answer.";
    QTest::newRow("nothing there") << int(Program::None) << QByteArray() << false << "Tapestrel is not running.";
#ifndef Q_OS_WIN
    QTest::newRow("a socket left by a crash")
        << int(Program::LeftByACrash) << QByteArray() << false << "Tapestrel is not running.";
    QTest::newRow("a program that takes nothing, its queue full")
        << int(Program::Stopped) << QByteArray() << false << "Tapestrel is running but does not answer.";
#endif
}

void TestRemoteClient::sendTellsWhatBecameOfTheRequest()
{
    QFETCH(int, program);
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    QVERIFY(play(Program(program), answer));
    QElapsedTimer took;
    took.start();
    auto call = std::async(std::launch::async,
                           [socket = path()] { return RemoteClient(socket).send({Remote::Verb::Next, {}}, bound); });
    const bool ended = QTest::qWaitFor([&call] { return call.wait_for(0ms) == std::future_status::ready; },
                                       int((bound + 3s).count()));
    if (!ended)
        cleanup(); // the program goes, so that the call ends before the test does
    QVERIFY2(ended, "the call outlived its bound");
    QVERIFY(took.elapsed() < (bound + 1s).count());
    const Remote::Reply reply = call.get();
    QCOMPARE(reply.ok, ok);
    QVERIFY2(reply.message.contains(message), qPrintable(reply.message.left(200)));
}

void TestRemoteClient::presenceIsTold_data()
{
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("presence");
    QTest::newRow("nothing there") << int(Program::None) << int(RemoteClient::Presence::NotRunning);
    QTest::newRow("a program that listens, even one that never answers")
        << int(Program::Silent) << int(RemoteClient::Presence::Running);
#ifndef Q_OS_WIN
    QTest::newRow("a socket left by a crash") << int(Program::LeftByACrash) << int(RemoteClient::Presence::NotRunning);
    QTest::newRow("a program that takes nothing, its queue full")
        << int(Program::Stopped) << int(RemoteClient::Presence::NotAnswering);
#endif
}

void TestRemoteClient::presenceIsTold()
{
    QFETCH(int, program);
    QFETCH(int, presence);
    QVERIFY(play(Program(program)));
    auto told = std::async(std::launch::async, [socket = path()] { return RemoteClient(socket).presence(bound); });
    QVERIFY(QTest::qWaitFor([&told] { return told.wait_for(0ms) == std::future_status::ready; }, 5000));
    QCOMPARE(int(told.get()), presence);
}

QTEST_GUILESS_MAIN(TestRemoteClient)
#include "tst_RemoteClient.moc"
