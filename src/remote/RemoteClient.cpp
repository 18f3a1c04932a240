#include "remote/RemoteClient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("RemoteClient", text); }

Remote::Reply failed(const QString& message) { return Remote::Reply{false, message}; }

} // namespace

bool RemoteClient::running() const
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    return socket.waitForConnected(1000);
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
    if (!process.startDetached()) {
        *problem = tr("Tapestrel could not be started: %1").arg(process.errorString());
        return false;
    }
    const QDeadlineTimer deadline(bound);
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
    const QDeadlineTimer deadline(bound);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return failed(tr("Tapestrel is not running."));
    socket.write(Remote::encodeRequest(request));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return failed(tr("The running Tapestrel did not take the request."));
    QByteArray line;
    while (!line.contains('\n') && line.size() <= Remote::maxLineBytes) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(left))))
            break;
        line += socket.read(Remote::maxLineBytes + 1 - line.size());
    }
    if (!line.contains('\n')) {
        if (deadline.hasExpired())
            return failed(tr("The running Tapestrel did not answer within %1 seconds.")
                              .arg(std::chrono::duration_cast<std::chrono::seconds>(bound).count()));
        return failed(tr("The running Tapestrel did not answer."));
    }
    const std::optional<Remote::Reply> reply = Remote::decodeReply(line.left(line.indexOf('\n')));
    if (!reply)
        return failed(tr("The running Tapestrel gave an answer that is not understood."));
    return *reply;
}
