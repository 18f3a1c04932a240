#pragma once

#include "remote/Protocol.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The calling side of the command line: sends one request to the running program and waits, bounded, for its reply.
class RemoteClient {
public:
    explicit RemoteClient(QString socketPath) : m_socketPath(std::move(socketPath)) {}

    // Whether a program listens on the socket now.
    bool running() const;
    // Starts `program` with `arguments`, on its own (it outlives this process), and waits up to `bound` for it to
    // listen. False, with the reason in `problem`, when it did not.
    bool startProgram(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound,
                      QString* problem) const;
    // The reply, or a failed one that says what went wrong on the way.
    Remote::Reply send(const Remote::Request& request, std::chrono::milliseconds bound) const;

    // The reply may wait for a wallpaper, which a hanging desktop holds for seconds.
    static constexpr std::chrono::milliseconds replyBound{30000};
    static constexpr std::chrono::milliseconds startBound{15000};

private:
    QString m_socketPath;
};
