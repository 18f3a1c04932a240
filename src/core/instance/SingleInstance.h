#pragma once

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class LocalConnection;
class LocalServer;

// One Tapestrel per user and library: the first start listens on a socket in the user's runtime folder, later
// starts ask it to show its window and end. The same socket takes the command line's requests, one line each
// way per connection, which the request handler answers.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        First,          // this process runs the library; showRequested() tells of later starts
        AlreadyRunning, // another process runs it (and was asked to show its window, unless left as it is)
        NotAnswering,   // another process holds the socket (or the start lock) but did not answer
        Unguarded,      // no private place for a socket: runs without the guard (see problem())
    };

    // `dataFolder` is the folder holding the library; `runtimeFolder` the user's private runtime folder
    // ($XDG_RUNTIME_DIR), empty when there is none.
    SingleInstance(const QString& dataFolder, const QString& runtimeFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // For the running program: the runtime folder Qt reports.
    static QString defaultRuntimeFolder();
    // The socket's full path for a library: one name per library folder, however that folder is reached.
    static QString socketPath(const QString& dataFolder, const QString& runtimeFolder);
    // Why no guard can be made for the library in `dataFolder` with the runtime folder `runtimeFolder`, in words
    // that name the folder; empty when one can.
    static QString guardProblem(const QString& dataFolder, const QString& runtimeFolder);

    // What a later start asks of the program that runs: to show its window, or only to answer.
    enum class IfRunning { Show, LeaveAsIs };
    Claim claim(IfRunning ifRunning = IfRunning::Show);
    // Answers one request line (without its newline), now or later, by calling `reply` once with the reply line.
    using Reply = std::function<void(const QByteArray& line)>;
    using RequestHandler = std::function<void(const QByteArray& line, Reply reply)>;
    void setRequestHandler(RequestHandler handler) { m_handler = std::move(handler); }
    // A connection that has not sent a whole request by then is dropped, so none holds the program's socket.
    static constexpr int requestTimeoutMs = 10000;
    // At most this many connections wait for their whole request; more wait in the system's queue until one of
    // them is done, so a flood of connections that never finish costs little memory.
    static constexpr int maxWaitingConnections = 64;
    const QString& problem() const { return m_problem; }
    const QString& path() const { return m_path; }

signals:
    void showRequested();

private:
    Claim askRunningInstance(IfRunning ifRunning);
    void answer(LocalConnection* socket);
    void read(LocalConnection* socket);
    void doneWaiting(LocalConnection* socket);

    QString m_dataFolder;
    QString m_runtimeFolder;
    QString m_path;
    QString m_problem;
    std::unique_ptr<LocalServer> m_server;
    RequestHandler m_handler;
    QSet<LocalConnection*> m_waiting; // connected, whole request not yet read
};
