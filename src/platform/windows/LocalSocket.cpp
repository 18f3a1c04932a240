/*
 * Wraps Qt local sockets, which are named pipes on Windows, into a server, its connections and a
 * blocking client. The server gives each accepted socket, with its read buffer capped, to a new
 * LocalConnection. That connection owns the socket, emits closed() once and then deletes itself.
 * While acceptance is paused, clients wait in the server, and resuming queues a drain. Each client
 * call waits only until its deadline.
 */
#include "platform/LocalSocket.h"

#include <QLocalServer>
#include <QLocalSocket>

// Named pipes, through Qt's local sockets.

struct LocalConnection::Impl {
    QLocalSocket* socket = nullptr;
    // Makes finish() run once, whether a disconnect or an abort comes first.
    bool finished = false;
};

LocalConnection::LocalConnection(std::unique_ptr<Impl> impl, QObject* parent) : QObject(parent), d(std::move(impl))
{
    // The socket is deleted with the connection.
    d->socket->setParent(this);
    connect(d->socket, &QLocalSocket::readyRead, this, &LocalConnection::readyRead);
    connect(d->socket, &QLocalSocket::disconnected, this, &LocalConnection::finish);
}

LocalConnection::~LocalConnection() = default;

qint64 LocalConnection::bytesAvailable() const { return d->socket->bytesAvailable(); }

bool LocalConnection::canReadLine() const { return d->socket->canReadLine(); }

QByteArray LocalConnection::readLine(qint64 maxBytes) { return d->socket->readLine(maxBytes); }

void LocalConnection::replyAndClose(const QByteArray& bytes)
{
    if (d->finished)
        return;
    d->socket->write(bytes);
    d->socket->disconnectFromServer(); // after the reply is written
}

void LocalConnection::abort()
{
    d->socket->abort();
    // Called directly, so closed() comes even without a disconnected signal. The flag makes a
    // later call do nothing.
    finish();
}

void LocalConnection::finish()
{
    if (d->finished)
        return;
    d->finished = true;
    emit closed();
    deleteLater();
}

struct LocalServer::Impl {
    QLocalServer server;
    qint64 readLimit = 0;
    bool accepting = true;
};

LocalServer::LocalServer(qint64 readLimit, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->readLimit = readLimit;
    connect(&d->server, &QLocalServer::newConnection, this, &LocalServer::takeWaiting);
}

void LocalServer::takeWaiting()
{
    // While not accepting, connections stay pending in the server, which takes no more once it holds its most.
    while (d->accepting && d->server.hasPendingConnections()) {
        QLocalSocket* socket = d->server.nextPendingConnection();
        // Bounds the unread bytes a client can leave buffered. In Qt, zero means unbounded.
        socket->setReadBufferSize(d->readLimit);
        auto impl = std::make_unique<LocalConnection::Impl>();
        impl->socket = socket;
        emit connected(new LocalConnection(std::move(impl), this));
    }
}

void LocalServer::setAccepting(bool accepting)
{
    d->accepting = accepting;
    // Queued, so waiting connections are taken from the event loop rather than inside this call.
    if (accepting)
        QMetaObject::invokeMethod(this, &LocalServer::takeWaiting, Qt::QueuedConnection);
}

// A pipe's whole name, \\.\pipe\ and the path, holds 256 characters at most.
qsizetype LocalServer::longestPath() { return 256 - qsizetype(sizeof("\\\\.\\pipe\\") - 1); }

// The prefix is 9 characters, so a path of 247 fits and one of 248 does not.
bool LocalServer::pathFits(const QString& path) { return !path.isEmpty() && path.size() <= longestPath(); }

LocalServer::~LocalServer() { d->server.close(); }

bool LocalServer::listen(const QString& path)
{
    QLocalServer::removeServer(path);
    // Only the same user may connect.
    d->server.setSocketOptions(QLocalServer::UserAccessOption);
    return d->server.listen(path);
}

QString LocalServer::errorString() const { return d->server.errorString(); }

struct LocalClient::Impl {
    QLocalSocket socket;
};

LocalClient::LocalClient() : d(std::make_unique<Impl>()) {}

LocalClient::~LocalClient() = default;

LocalClient::Outcome LocalClient::connectTo(const QString& path, QDeadlineTimer deadline)
{
    d->socket.connectToServer(path);
    // An endless deadline gives -1, which Qt's waits take as no timeout.
    if (d->socket.waitForConnected(int(deadline.remainingTime())))
        return Outcome::Connected;
    // A pipe exists only while its program runs; one that is there but busy to the end was not taken.
    return d->socket.error() == QLocalSocket::ServerNotFoundError ? Outcome::NobodyListens : Outcome::NotTaken;
}

bool LocalClient::write(const QByteArray& bytes, QDeadlineTimer deadline)
{
    d->socket.write(bytes);
    // One wait may write only part of the bytes, so it repeats until none are left or a wait
    // fails.
    while (d->socket.bytesToWrite() > 0) {
        if (!d->socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    return true;
}

QByteArray LocalClient::readLine(qint64 maxBytes, QDeadlineTimer deadline)
{
    // Stops at a full line, at maxBytes buffered, at an expired deadline or at a failed wait. The
    // result may be a partial line or empty.
    while (!d->socket.canReadLine() && d->socket.bytesAvailable() < maxBytes) {
        const qint64 left = deadline.remainingTime();
        if (left == 0 || !d->socket.waitForReadyRead(int(left)))
            break;
    }
    return d->socket.readLine(maxBytes);
}
