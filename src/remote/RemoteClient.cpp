/*
 * The client side of the local-socket command channel. It checks whether the program is listening,
 * launches the program detached and polls until it listens, and sends one encoded request and
 * reads one reply line. Every wait is bounded by a QDeadlineTimer. Failures come back as a failed
 * Reply whose message says at which step the exchange broke.
 */
#include "remote/RemoteClient.h"

#include "platform/LocalSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RemoteClient", text); }

Remote::Reply failed(const QString& message) { return Remote::Reply{false, message}; }

} // namespace

bool RemoteClient::running() const
{
    // With no socket path there is nothing to connect to. Otherwise a connection within one second
    // counts as running, and the socket goes away on return.
    if (m_socketPath.isEmpty())
        return false;
    LocalClient socket;
    return socket.connectTo(m_socketPath, QDeadlineTimer(1000));
}

bool RemoteClient::startProgram(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound,
                                QString* problem) const
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // The program outlives us: it must not hold our output open (a shell pipe, cron's mail) until it ends.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // problem must be non-null, because both failure paths write to it.
    if (!process.startDetached()) {
        *problem = tr("Tapestrel could not be started: %1").arg(process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(bound);
    // Polls every 50 ms. Each running() call can itself take up to a second, so the wait can run
    // past bound by about that much.
    while (!deadline.hasExpired()) {
        if (running())
            return true;
        QThread::msleep(50);
    }
    *problem = tr("Tapestrel was started but did not get ready within %1 seconds.")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count());
    return false;
}

Remote::Reply RemoteClient::send(const Remote::Request& request, std::chrono::milliseconds bound) const
{
    // One deadline covers the connect, the write and the read, so the whole exchange stays within
    // bound.
    const QDeadlineTimer deadline(bound);
    LocalClient socket;
    if (!socket.connectTo(m_socketPath, deadline))
        return failed(tr("Tapestrel is not running."));
    if (!socket.write(Remote::encodeRequest(request), deadline))
        return failed(tr("The running Tapestrel did not take the request."));
    // A line that does not end in a line feed counts as no answer, whether the byte limit or the
    // deadline cut it off. An expired deadline picks the timeout wording.
    const QByteArray line = socket.readLine(Remote::maxLineBytes + 1, deadline);
    if (!line.endsWith('\n')) {
        if (deadline.hasExpired())
            return failed(tr("The running Tapestrel did not answer within %1 seconds.")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count()));
        return failed(tr("The running Tapestrel did not answer."));
    }
    // The line feed is known to be there, so left() drops it and anything after it before
    // decoding.
    const std::optional<Remote::Reply> reply = Remote::decodeReply(line.left(line.indexOf('\n')));
    if (!reply)
        return failed(tr("The running Tapestrel gave an answer that is not understood."));
    return *reply;
}
