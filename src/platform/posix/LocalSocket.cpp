#include "platform/LocalSocket.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Not inherited by the programs we start, and never blocking the event loop.
int prepared(int fd)
{
    if (fd < 0)
        return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return fd;
}

int openSocket() { return prepared(::socket(AF_UNIX, SOCK_STREAM, 0)); }

bool addressOf(const QByteArray& path, sockaddr_un* address)
{
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A peer that has gone must not end the program with SIGPIPE.
ssize_t sendSome(int fd, const char* data, size_t size)
{
#ifdef MSG_NOSIGNAL
    return ::send(fd, data, size, MSG_NOSIGNAL);
#else
    return ::send(fd, data, size, 0);
#endif
}

// Waits for `events` on `fd` until the deadline; false when it passed or the wait failed.
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd watched{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        const int ready = ::poll(&watched, 1, left < 0 ? -1 : int(std::min<qint64>(left, 60000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

qsizetype lineLength(const QByteArray& buffer, qint64 maxBytes)
{
    const qsizetype newline = buffer.indexOf('\n');
    const qsizetype whole = newline < 0 ? buffer.size() : newline + 1;
    return qsizetype(std::min<qint64>(whole, maxBytes));
}

} // namespace

// The connection

struct LocalConnection::Impl {
    int fd = -1;
    qint64 readLimit = 0;
    QByteArray in;
    QByteArray out;
    bool closing = false;    // the reply is being written; the connection closes once it is
    bool inputEnded = false; // the peer shut down its writing side
    QSocketNotifier* readable = nullptr;
    QSocketNotifier* writable = nullptr;
};

LocalConnection::LocalConnection(std::unique_ptr<Impl> impl, QObject* parent) : QObject(parent), d(std::move(impl))
{
    d->readable = new QSocketNotifier(qintptr(d->fd), QSocketNotifier::Read, this);
    d->writable = new QSocketNotifier(qintptr(d->fd), QSocketNotifier::Write, this);
    d->writable->setEnabled(false);
    connect(d->readable, &QSocketNotifier::activated, this, [this] {
        const qint64 room = d->readLimit - d->in.size();
        if (room <= 0) {
            d->readable->setEnabled(false); // read again once the reader has taken some
            return;
        }
        char chunk[4096];
        const ssize_t got = ::read(d->fd, chunk, size_t(std::min<qint64>(room, qint64(sizeof chunk))));
        if (got > 0) {
            d->in.append(chunk, qsizetype(got));
            emit readyRead();
        } else if (got == 0) {
            endInput();
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            finish(); // the peer has gone
        }
    });
    connect(d->writable, &QSocketNotifier::activated, this, [this] {
        const ssize_t sent = sendSome(d->fd, d->out.constData(), size_t(d->out.size()));
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            finish();
            return;
        }
        if (sent > 0)
            d->out.remove(0, qsizetype(sent));
        if (d->out.isEmpty() && d->closing)
            finish();
    });
}

LocalConnection::~LocalConnection()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

qint64 LocalConnection::bytesAvailable() const { return d->in.size(); }

bool LocalConnection::canReadLine() const { return d->in.contains('\n'); }

QByteArray LocalConnection::readLine(qint64 maxBytes)
{
    const qsizetype length = lineLength(d->in, maxBytes);
    QByteArray line = d->in.left(length);
    d->in.remove(0, length);
    // A connection may wait long for its reply: it keeps no room for what it has already handed over.
    d->in.squeeze();
    if (d->fd >= 0 && !d->closing && !d->inputEnded)
        d->readable->setEnabled(true);
    return line;
}

void LocalConnection::replyAndClose(const QByteArray& bytes)
{
    if (d->fd < 0 || d->closing)
        return;
    d->closing = true;
    d->readable->setEnabled(false);
    d->out += bytes;
    d->writable->setEnabled(true); // written as soon as the socket takes it
}

void LocalConnection::abort() { finish(); }

void LocalConnection::endInput()
{
    d->readable->setEnabled(false);
    // A peer that closed its socket has hung up both ways: nobody is left to read a reply. One that only shut down
    // its writing side (as `nc -N` or a script's shutdown() does after its request) still waits for it.
    pollfd watched{d->fd, 0, 0};
    if (::poll(&watched, 1, 0) < 0 || (watched.revents & (POLLHUP | POLLERR)) != 0) {
        finish();
        return;
    }
    d->inputEnded = true;
    emit inputEnded();
}

void LocalConnection::finish()
{
    if (d->fd < 0)
        return;
    d->readable->setEnabled(false);
    d->writable->setEnabled(false);
    ::close(d->fd);
    d->fd = -1;
    // Freed now, not when the object goes later: many connections may end in one turn of the event loop.
    d->in = QByteArray();
    d->out = QByteArray();
    emit closed();
    deleteLater();
}

// The server

struct LocalServer::Impl {
    qint64 readLimit = 0;
    int fd = -1;
    QByteArray path; // the socket file this server made, taken away when it ends
    dev_t device = 0; // which file that is: another program may have put its own in its place since
    ino_t inode = 0;
    QString error;
    bool accepting = true;
    QSocketNotifier* incoming = nullptr;
    QTimer* retry = nullptr; // after the system had no descriptor left for a connection
};

// How long to wait before taking connections again when the system had no descriptor left for one.
constexpr int retryAcceptMs = 250;

LocalServer::LocalServer(qint64 readLimit, QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    d->readLimit = readLimit;
}

LocalServer::~LocalServer()
{
    if (d->fd < 0)
        return;
    ::close(d->fd);
    struct stat st {};
    if (::lstat(d->path.constData(), &st) == 0 && st.st_dev == d->device && st.st_ino == d->inode)
        ::unlink(d->path.constData());
}

QString LocalServer::errorString() const { return d->error; }

bool LocalServer::pathFits(const QString& path)
{
    sockaddr_un address;
    return addressOf(QFile::encodeName(path), &address);
}

qsizetype LocalServer::longestPath() { return qsizetype(sizeof(sockaddr_un{}.sun_path)) - 1; }

void LocalServer::setAccepting(bool accepting)
{
    d->accepting = accepting;
    if (d->incoming)
        d->incoming->setEnabled(accepting && !d->retry->isActive());
}

void LocalServer::takeWaiting()
{
    while (d->accepting) {
        const int peer = prepared(::accept(d->fd, nullptr, nullptr));
        if (peer < 0) {
            // The connection stays in the queue, so the socket stays readable: asking again at once would spin
            // until a descriptor is free. Another try in a moment.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                d->incoming->setEnabled(false);
                d->retry->start();
            }
            return; // otherwise none waiting (or gone before it was taken)
        }
        auto impl = std::make_unique<LocalConnection::Impl>();
        impl->fd = peer;
        impl->readLimit = d->readLimit;
        emit connected(new LocalConnection(std::move(impl), this));
    }
}

bool LocalServer::listen(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    sockaddr_un address;
    if (!addressOf(file, &address)) {
        d->error = tr("the path is too long for a socket");
        return false;
    }
    // Made in a private folder beside it, closed to others, then moved into place: nobody can connect to it in
    // between, while it is still open to all.
    // Its path is shorter than the socket's own, so it fits in a socket address whenever that does.
    const qsizetype slash = file.lastIndexOf('/');
    QByteArray privateFolder = (slash < 0 ? QByteArray(".") : file.left(slash)) + "/.tapestrel-XXXXXX";
    if (!::mkdtemp(privateFolder.data())) {
        d->error = systemError(errno);
        return false;
    }
    const QByteArray made = privateFolder + "/s";
    sockaddr_un madeAddress;
    const int fd = openSocket();
    bool ok = fd >= 0 && addressOf(made, &madeAddress);
    ok = ok && ::bind(fd, reinterpret_cast<const sockaddr*>(&madeAddress), sizeof madeAddress) == 0;
    ok = ok && ::chmod(made.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 50) == 0;
    struct stat madeFile {};
    ok = ok && ::lstat(made.constData(), &madeFile) == 0;
    if (ok) {
        // Only a socket is replaced: it was left by a program that no longer answers, as the caller found.
        struct stat st {};
        if (::lstat(file.constData(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
            errno = EEXIST;
            ok = false;
        } else {
            ok = ::rename(made.constData(), file.constData()) == 0;
        }
    }
    const int error = errno;
    ::unlink(made.constData());
    ::rmdir(privateFolder.constData());
    if (!ok) {
        if (fd >= 0)
            ::close(fd);
        d->error = systemError(error);
        return false;
    }
    d->fd = fd;
    d->path = file;
    d->device = madeFile.st_dev;
    d->inode = madeFile.st_ino;
    d->retry = new QTimer(this);
    d->retry->setSingleShot(true);
    d->retry->setInterval(retryAcceptMs);
    d->incoming = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    d->incoming->setEnabled(d->accepting);
    connect(d->retry, &QTimer::timeout, this, [this] { d->incoming->setEnabled(d->accepting); });
    connect(d->incoming, &QSocketNotifier::activated, this, &LocalServer::takeWaiting);
    return true;
}

// The client

struct LocalClient::Impl {
    int fd = -1;
    QByteArray in;
};

LocalClient::LocalClient() : d(std::make_unique<Impl>()) {}

LocalClient::~LocalClient()
{
    if (d->fd >= 0)
        ::close(d->fd);
}

LocalClient::Outcome LocalClient::connectTo(const QString& path, QDeadlineTimer deadline)
{
    sockaddr_un address;
    if (d->fd >= 0 || !addressOf(QFile::encodeName(path), &address))
        return Outcome::NobodyListens; // no socket can be there
    d->fd = openSocket();
    if (d->fd < 0)
        return Outcome::NotTaken; // nothing is known of the listener: it is not to be taken over
    int error = 0;
    for (;;) {
        if (::connect(d->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return Outcome::Connected;
        error = errno;
        if (error == EINTR)
            continue;
        if (error == EINPROGRESS) {
            error = ETIMEDOUT;
            socklen_t size = sizeof error;
            if (waitFor(d->fd, POLLOUT, deadline) && ::getsockopt(d->fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                error == 0)
                return Outcome::Connected;
            break;
        }
        // The listener's queue is full: it takes connections again soon, and the caller gave the time to wait.
        if (error == EAGAIN && !deadline.hasExpired()) {
            ::poll(nullptr, 0, 10);
            continue;
        }
        break;
    }
    ::close(d->fd);
    d->fd = -1;
    // A full queue to the end is a program that holds the socket but takes nothing (stopped, hung, flooded).
    return error == ENOENT || error == ECONNREFUSED || error == ENOTDIR ? Outcome::NobodyListens
                                                                         : Outcome::NotTaken;
}

bool LocalClient::write(const QByteArray& bytes, QDeadlineTimer deadline)
{
    qsizetype written = 0;
    while (d->fd >= 0 && written < bytes.size()) {
        const ssize_t sent = sendSome(d->fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (sent > 0)
            written += qsizetype(sent);
        else if (sent < 0 && errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(d->fd, POLLOUT, deadline)))
            return false;
    }
    return d->fd >= 0;
}

QByteArray LocalClient::readLine(qint64 maxBytes, QDeadlineTimer deadline)
{
    while (d->fd >= 0 && !d->in.contains('\n') && d->in.size() < maxBytes) {
        char chunk[4096];
        const ssize_t got = ::read(d->fd, chunk, size_t(std::min<qint64>(maxBytes - d->in.size(), qint64(sizeof chunk))));
        if (got > 0)
            d->in.append(chunk, qsizetype(got));
        else if (got == 0)
            break; // the peer closed
        else if (errno != EINTR && !((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(d->fd, POLLIN, deadline)))
            break;
    }
    const qsizetype length = lineLength(d->in, maxBytes);
    QByteArray line = d->in.left(length);
    d->in.remove(0, length);
    return line;
}
