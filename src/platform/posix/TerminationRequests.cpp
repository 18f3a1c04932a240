/*
 * Turns SIGTERM, SIGHUP and SIGINT into the Qt signal requested(). The handler writes one byte
 * into a socket pair, and a notifier on the other end drains it in the event loop. Only the first
 * live instance installs handlers. Its destructor puts the default actions back.
 */
#include "platform/TerminationRequests.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written by the handler, read by the event loop: a signal handler may do nothing else safely.
int wakeFd = -1;

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
}

} // namespace

struct TerminationRequests::Impl {
    int fds[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
};

TerminationRequests::TerminationRequests(QObject* parent) : QObject(parent), d(std::make_unique<Impl>())
{
    // A second instance, or one whose socketpair fails, installs nothing and stays inert.
    if (wakeFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, d->fds) != 0)
        return; // one watcher per program
    wakeFd = d->fds[0];
    d->notifier = new QSocketNotifier(qintptr(d->fds[1]), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // The read end is non-blocking, so this empties every queued byte and then stops, and
        // several signals bring one emission.
        while (::read(d->fds[1], bytes, sizeof bytes) > 0) {
        }
        emit requested();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
}

TerminationRequests::~TerminationRequests()
{
    // An instance that installed nothing leaves the shared handlers and wakeFd alone.
    if (d->fds[0] < 0)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
    // The handlers are back to default before the descriptors close, so none writes into a closed
    // or reused descriptor.
    wakeFd = -1;
    ::close(d->fds[0]);
    ::close(d->fds[1]);
}
