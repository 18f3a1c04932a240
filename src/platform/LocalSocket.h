#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>

// The program's own socket, which only the user who runs it can reach: a Unix domain socket on Linux and macOS, a
// named pipe on Windows. On Linux and macOS it is the system's socket calls: Qt's network library, with all it
// brings, would be loaded at every start for this alone.

// One connection that reached the program's socket. What it reads is kept to a bound, so a peer that floods the
// connection costs no more than that.
class LocalConnection final : public QObject {
    Q_OBJECT
public:
    ~LocalConnection() override;

    qint64 bytesAvailable() const;
    bool canReadLine() const;
    // Up to and including the first newline, at most `maxBytes`.
    QByteArray readLine(qint64 maxBytes);
    // Writes `bytes`, then closes the connection.
    void replyAndClose(const QByteArray& bytes);
    // Closes the connection now, whatever is unwritten.
    void abort();

    struct Impl;

signals:
    void readyRead();
    // The peer will send nothing more but still reads (it shut down its writing side): a reply still reaches it.
    void inputEnded();
    // The connection is over (closed by either side); it deletes itself after this.
    void closed();

private:
    friend class LocalServer;
    LocalConnection(std::unique_ptr<Impl> impl, QObject* parent);
    void endInput();
    void finish();

    std::unique_ptr<Impl> d;
};

// Listens on the program's socket.
class LocalServer final : public QObject {
    Q_OBJECT
public:
    // Each connection reads at most `readLimit` bytes ahead of its reader.
    explicit LocalServer(qint64 readLimit, QObject* parent = nullptr);
    // Stops listening and takes its socket away, so the next start need not clear it; a socket another program
    // has put in its place since stays.
    ~LocalServer() override;

    // A socket at `path` that nobody listens on any more (left by a crash) is replaced.
    bool listen(const QString& path);
    QString errorString() const;
    // While false, connections wait in the system's queue instead of being taken; they are taken once it is true.
    void setAccepting(bool accepting);

    // Whether a socket can be made at `path` at all: a socket's address holds a path of limited length.
    static bool pathFits(const QString& path);
    // That length, in bytes as the file system names the path.
    static qsizetype longestPath();

    struct Impl;

signals:
    void connected(LocalConnection* connection);

private:
    void takeWaiting();

    std::unique_ptr<Impl> d;
};

// The asking side, in one thread without an event loop: every step blocks, up to its deadline.
class LocalClient final {
public:
    LocalClient();
    ~LocalClient();
    LocalClient(const LocalClient&) = delete;
    LocalClient& operator=(const LocalClient&) = delete;

    enum class Outcome {
        Connected,
        NobodyListens, // no socket there, or one left by a program that ended
        NotTaken,      // a program holds the socket but took no connection by the deadline (stopped, or flooded)
    };
    Outcome connectTo(const QString& path, QDeadlineTimer deadline);
    bool write(const QByteArray& bytes, QDeadlineTimer deadline);
    // Up to and including the first newline, at most `maxBytes`; less when the peer closed or the deadline passed.
    QByteArray readLine(qint64 maxBytes, QDeadlineTimer deadline);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
