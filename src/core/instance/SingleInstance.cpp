#include "core/instance/SingleInstance.h"

#include "core/remote/Protocol.h"
#include "platform/InstanceSocket.h"
#include "platform/LocalSocket.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {

constexpr int answerTimeoutMs = 3000;
const QByteArray showRequest = "show\n";
const QByteArray showAnswer = "shown\n";

// The folder as the file system knows it, also before it exists: the part that exists is resolved through its
// links, the rest is kept as written.
QString canonicalFolder(const QString& folder)
{
    QString existing = QDir::cleanPath(QDir(folder).absolutePath());
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.path() == existing)
            break;
        missing.prepend(info.fileName());
        existing = info.path();
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    for (const QString& part : missing)
        canonical = QDir(canonical).filePath(part);
    return QDir::cleanPath(canonical);
}

} // namespace

SingleInstance::SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent)
    : QObject(parent), m_dataFolder(dataFolder), m_runtimeFolder(runtimeFolder),
      m_path(socketPath(dataFolder, runtimeFolder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultRuntimeFolder()
{
    return InstanceSocket::runtimeFolder();
}

QString SingleInstance::socketPath(const QString& dataFolder, const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(InstanceSocket::folderKey(canonicalFolder(dataFolder)).toUtf8(),
                                                    QCryptographicHash::Sha256);
    return QDir(runtimeFolder).filePath(QStringLiteral("tapestrel-") + QString::fromLatin1(key.toHex().left(16)));
}

QString SingleInstance::guardProblem(const QString& dataFolder, const QString& runtimeFolder)
{
    if (runtimeFolder.isEmpty())
        return tr("there is no private runtime folder ($XDG_RUNTIME_DIR)");
    const QString shown = QDir::toNativeSeparators(runtimeFolder);
    const QFileInfo folder(runtimeFolder);
    if (!folder.exists())
        return tr("the runtime folder %1 does not exist").arg(shown);
    if (!folder.isDir())
        return tr("the runtime folder %1 is not a folder").arg(shown);
    if (!LocalServer::pathFits(socketPath(dataFolder, runtimeFolder)))
        return tr("the path of the runtime folder %1 is too long for a socket, whose whole path holds %2 bytes at most")
            .arg(shown)
            .arg(LocalServer::longestPath());
    return {};
}

SingleInstance::Claim SingleInstance::claim(IfRunning ifRunning)
{
    m_problem = guardProblem(m_dataFolder, m_runtimeFolder);
    if (!m_problem.isEmpty())
        return Claim::Unguarded;
    // Two starts at the same moment must not both find no one and both listen. The one that waits tries often, so
    // that several starts at once all get their turn before the deadline.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    const QDeadlineTimer lockDeadline(answerTimeoutMs);
    bool locked = lock.tryLock(0);
    while (!locked && lock.error() == QLockFile::LockFailedError && !lockDeadline.hasExpired()) {
        QThread::msleep(20);
        locked = lock.tryLock(0);
    }
    if (!locked && lock.error() == QLockFile::LockFailedError) {
        // Another start holds it and is still asking or starting: running beside it could make two.
        m_problem = tr("another start of Tapestrel holds the lock %1").arg(QDir::toNativeSeparators(lock.fileName()));
        return Claim::NotAnswering;
    }
    if (!locked) {
        m_problem = tr("the lock %1 cannot be taken (error %2)")
                        .arg(QDir::toNativeSeparators(lock.fileName()))
                        .arg(int(lock.error()));
        return Claim::Unguarded;
    }
    const Claim other = askRunningInstance(ifRunning);
    if (other != Claim::First)
        return other;

    // Nobody answers: whatever socket file is there was left by a program that ended without removing it.
    // Whatever a peer sends is read only up to the longest request: a flood stays small.
    auto server = std::make_unique<LocalServer>(Remote::maxLineBytes + 1);
    if (!server->listen(m_path)) {
        m_problem = tr("the socket %1 cannot be opened: %2").arg(QDir::toNativeSeparators(m_path),
                                                                 server->errorString());
        return Claim::Unguarded;
    }
    m_server = std::move(server);
    connect(m_server.get(), &LocalServer::connected, this, &SingleInstance::answer);
    return Claim::First;
}

SingleInstance::Claim SingleInstance::askRunningInstance(IfRunning ifRunning)
{
    LocalClient socket;
    switch (socket.connectTo(m_path, QDeadlineTimer(answerTimeoutMs))) {
    case LocalClient::Outcome::NobodyListens:
        return Claim::First;
    case LocalClient::Outcome::NotTaken:
        // Stopped or hung with its queue full: it still holds the socket, and taking that over would make two.
        m_problem = tr("the running Tapestrel takes no connections");
        return Claim::NotAnswering;
    case LocalClient::Outcome::Connected:
        break;
    }
    // Left as it is, it is asked only how it is: any answer at all tells that it runs and answers.
    const bool show = ifRunning == IfRunning::Show;
    if (!socket.write(show ? showRequest : Remote::encodeRequest({Remote::Verb::Status, {}}),
                      QDeadlineTimer(answerTimeoutMs))) {
        m_problem = tr("the running Tapestrel did not take the request");
        return Claim::NotAnswering;
    }
    const QByteArray reply =
        socket.readLine(show ? showAnswer.size() + 1 : Remote::maxLineBytes + 1, QDeadlineTimer(answerTimeoutMs));
    if (show ? reply != showAnswer : !Remote::decodeReply(reply)) {
        m_problem = tr("the running Tapestrel did not answer");
        return Claim::NotAnswering;
    }
    return Claim::AlreadyRunning;
}

void SingleInstance::answer(LocalConnection* socket)
{
    m_waiting.insert(socket);
    if (m_waiting.size() >= maxWaitingConnections)
        m_server->setAccepting(false);
    connect(socket, &LocalConnection::closed, this, [this, socket] { doneWaiting(socket); });
    // Nothing more will come: a request not whole by now never will be. One that is whole is still answered.
    connect(socket, &LocalConnection::inputEnded, this, [this, socket] {
        if (m_waiting.contains(socket))
            socket->abort();
    });
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, socket, &LocalConnection::abort);
    timeout->start(requestTimeoutMs);
    connect(socket, &LocalConnection::readyRead, this, [this, socket, timeout] {
        if (timeout->isActive())
            read(socket);
    });
    if (socket->bytesAvailable() > 0)
        read(socket);
}

void SingleInstance::read(LocalConnection* socket)
{
    // The peer is the same user, but not necessarily Tapestrel: only a whole line within the limit is looked at.
    auto* timeout = socket->findChild<QTimer*>();
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > Remote::maxLineBytes) {
            timeout->stop();
            doneWaiting(socket);
            socket->replyAndClose(Remote::encodeReply(
                {false, tr("The request is longer than %1 bytes.").arg(Remote::maxLineBytes)}));
        }
        return;
    }
    timeout->stop();
    doneWaiting(socket);
    // Asked for one byte more than a line of the limit and its end: Qt's sockets give one byte less than asked, the
    // program's own all of it, and either way a line over the limit shows as one without its end or a longer one.
    QByteArray line = socket->readLine(Remote::maxLineBytes + 2);
    if (!line.endsWith('\n') || line.size() > Remote::maxLineBytes + 1) {
        socket->replyAndClose(
            Remote::encodeReply({false, tr("The request is longer than %1 bytes.").arg(Remote::maxLineBytes)}));
        return;
    }
    // Earlier versions' second start asks in these words and waits for these; so does ours.
    if (line == showRequest) {
        socket->replyAndClose(showAnswer);
        emit showRequested();
        return;
    }
    line.chop(1);
    if (!m_handler) {
        socket->replyAndClose(Remote::encodeReply({false, tr("Tapestrel is not ready for requests yet.")}));
        return;
    }
    // The reply may come when the peer has given up and its socket is gone.
    m_handler(line, [socket = QPointer<LocalConnection>(socket)](const QByteArray& reply) {
        if (socket)
            socket->replyAndClose(reply);
    });
}

void SingleInstance::doneWaiting(LocalConnection* socket)
{
    if (m_waiting.remove(socket) && m_waiting.size() < maxWaitingConnections)
        m_server->setAccepting(true);
}
