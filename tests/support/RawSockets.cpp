/*
 * Unix-domain stream sockets made by hand with POSIX calls: a connection that does not wait, a
 * socket file left with nobody listening, a listener whose backlog is full, and reading until the
 * peer closes. The functions hand back raw descriptors, with -1 for failure, and the caller closes
 * them (closeAll for a vector).
 */
#include "RawSockets.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace RawSockets {

namespace {

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // A name that does not fit with its terminating zero is not copied, leaving sun_path empty
    // rather than truncated.
    if (name.size() < qsizetype(sizeof(address.sun_path)))
        std::copy(name.begin(), name.end(), address.sun_path);
    return address;
}

bool bindTo(int fd, const QString& path)
{
    const sockaddr_un address = addressOf(path);
    return fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
}

} // namespace

int connectTo(const QString& path, bool wait)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Non-blocking is set before connect, so a full backlog makes connect fail at once instead of
    // waiting. Only an immediate success counts.
    if (fd >= 0 && !wait)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const sockaddr_un address = addressOf(path);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

bool leaveStale(const QString& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind creates the socket file, and closing without unlinking leaves that file behind with
    // nobody listening on it.
    const bool bound = bindTo(fd, path);
    if (fd >= 0)
        ::close(fd);
    return bound && QFileInfo::exists(path);
}

// fds[0] is the listener, with a backlog of 1. It is returned even when bind or listen fails, so
// closeAll can release it. Non-waiting connects are queued until one is refused or 100 descriptors
// are held.
std::vector<int> listenWithAFullQueue(const QString& path)
{
    std::vector<int> fds{::socket(AF_UNIX, SOCK_STREAM, 0)};
    if (!bindTo(fds[0], path) || ::listen(fds[0], 1) != 0)
        return fds;
    while (fds.size() < 100) {
        const int waiting = connectTo(path, false);
        if (waiting < 0)
            break;
        fds.push_back(waiting);
    }
    return fds;
}

void closeAll(std::vector<int>& fds)
{
    for (const int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    fds.clear();
}

QByteArray readToTheEnd(int fd, int timeoutMs)
{
    QByteArray read;
    const QDeadlineTimer deadline(timeoutMs);
    // Polls with MSG_DONTWAIT, and qWait lets events run between tries. A result of 0 is the
    // peer's close. The text marks why reading stopped: a peer sending "ok" and staying connected
    // yields "ok<open>" at the deadline.
    while (!deadline.hasExpired()) {
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got == 0)
            return read;
        if (got > 0)
            read.append(chunk, qsizetype(got));
        else if (errno == EAGAIN || errno == EWOULDBLOCK)
            QTest::qWait(10);
        else
            return read + "<" + std::strerror(errno) + ">";
    }
    return read + "<open>";
}

} // namespace RawSockets
