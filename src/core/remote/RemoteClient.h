#pragma once

#include "core/remote/Protocol.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// The calling side of the command line: sends one request to the running program and waits, bounded, for its reply.
class RemoteClient {
public:
    explicit RemoteClient(QString socketPath) : m_socketPath(std::move(socketPath)) {}

    enum class Presence {
        NotRunning,
        Running,
        NotAnswering, // a program holds the socket but takes no connection (stopped, hung, flooded)
    };
    // Whether a program listens on the socket now; one that takes no connection within `bound` does not answer.
    Presence presence(std::chrono::milliseconds bound = connectBound) const;
    static QString notAnsweringMessage();
    // Starts `program` with `arguments`, on its own (it outlives this process), and waits up to `bound` for it to
    // listen. False, with the reason in `problem`, when it did not.
    bool startProgram(const QString& program, const QStringList& arguments, std::chrono::milliseconds bound,
                      QString* problem) const;
    // The reply, or a failed one that says what went wrong on the way.
    Remote::Reply send(const Remote::Request& request, std::chrono::milliseconds bound) const;

    // The reply may wait for a wallpaper, which a hanging desktop holds for seconds.
    static constexpr std::chrono::milliseconds replyBound{30000};
    // A program that is only busy takes a connection within this; a second start waits as long.
    static constexpr std::chrono::milliseconds connectBound{3000};
    static constexpr std::chrono::milliseconds startBound{15000};

private:
    QString m_socketPath;
};
