/*
 * Implements the caller's side over LocalClient. presence probes the socket. startProgram launches
 * a detached program and polls presence until it listens. send connects, writes one encoded
 * request and reads one reply line. All of this runs under QDeadlineTimer bounds. Every failure of
 * send becomes a Reply with ok false and a translated message, so callers print it the same way
 * whatever went wrong.
 */
#include "core/remote/RemoteClient.h"

#include "platform/LocalSocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RemoteClient", text); }

Remote::Reply failed(const QString& message) { return Remote::Reply{false, message}; }

} // namespace

RemoteClient::Presence RemoteClient::presence(std::chrono::milliseconds bound) const
{
    // An empty socket path counts as no program, without any attempt to connect.
    if (m_socketPath.isEmpty())
        return Presence::NotRunning;
    LocalClient socket;
    // NotTaken becomes NotAnswering, and NobodyListens falls through to NotRunning.
    switch (socket.connectTo(m_socketPath, QDeadlineTimer(bound))) {
    case LocalClient::Outcome::Connected:
        return Presence::Running;
    case LocalClient::Outcome::NotTaken:
        return Presence::NotAnswering;
    case LocalClient::Outcome::NobodyListens:
        break;
    }
    return Presence::NotRunning;
}

QString RemoteClient::notAnsweringMessage() { return tr("Tapestrel is running but does not answer."); }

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
    if (!process.startDetached()) {
        *problem = tr("Tapestrel could not be started: %1").arg(process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(bound);
    // Each probe may wait up to 1 s, plus the 50 ms pause, so the wait can overrun `bound` by
    // about a second. The message truncates to whole seconds: 15000 ms prints "15".
    while (!deadline.hasExpired()) {
        if (presence(std::chrono::milliseconds(1000)) == Presence::Running)
            return true;
        QThread::msleep(50);
    }
    *problem = tr("Tapestrel was started but did not get ready within %1 seconds.")
                   .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count());
    return false;
}

Remote::Reply RemoteClient::send(const Remote::Request& request, std::chrono::milliseconds bound) const
{
    const QDeadlineTimer deadline(bound);
    LocalClient socket;
    // One deadline covers the connect, the write and the read, so a slow connect leaves less time
    // for the reply.
    switch (socket.connectTo(m_socketPath, deadline)) {
    case LocalClient::Outcome::NobodyListens:
        return failed(tr("Tapestrel is not running."));
    case LocalClient::Outcome::NotTaken:
        return failed(notAnsweringMessage());
    case LocalClient::Outcome::Connected:
        break;
    }
    if (!socket.write(Remote::encodeRequest(request), deadline))
        return failed(tr("The running Tapestrel did not take the request."));
    // Reading one byte past the limit tells the two cases apart. Without a newline, more than
    // maxLineBytes means too long, and fewer means the peer closed or time ran out. A timeout of
    // 2500 ms prints as "2.5" seconds.
    const QByteArray line = socket.readLine(Remote::maxLineBytes + 1, deadline);
    if (!line.endsWith('\n')) {
        if (line.size() > Remote::maxLineBytes)
            return failed(tr("The running Tapestrel gave an answer that is not understood."));
        if (deadline.hasExpired())
            return failed(tr("The running Tapestrel did not answer within %1 seconds.")
                              .arg(QString::number(double(bound.count()) / 1000.0)));
        return failed(tr("The running Tapestrel did not answer."));
    }
    // Only the text before the first '\n' is decoded; anything after it is dropped.
    const std::optional<Remote::Reply> reply = Remote::decodeReply(line.left(line.indexOf('\n')));
    if (!reply)
        return failed(tr("The running Tapestrel gave an answer that is not understood."));
    return *reply;
}
