#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// Peers of the program's socket made with the system's own calls, not Qt's: what a crash leaves, a program that is
// stopped, a script that half-closes. Linux and macOS only (a Windows pipe has none of these states).
namespace RawSockets {

// A connected socket, or -1. Without waiting, a full queue is a failure (EAGAIN) at once.
int connectTo(const QString& path, bool wait = true);

// What a crash leaves behind: a socket file nobody listens on.
bool leaveStale(const QString& path);

// A program that holds its socket but takes nothing: stopped (SIGSTOP) with as many later starts waiting as its
// queue holds. Its descriptors, the listener first, then the waiting ones; fewer than two when it failed.
std::vector<int> listenWithAFullQueue(const QString& path);

void closeAll(std::vector<int>& fds);

// Everything the peer sends until it closes the connection, read while this thread's event loop runs (it may be
// the program's); "<open>" at the end when it was still open after `timeoutMs`.
QByteArray readToTheEnd(int fd, int timeoutMs);

} // namespace RawSockets
