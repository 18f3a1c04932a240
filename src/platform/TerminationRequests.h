#pragma once

#include <QObject>

#include <memory>

// The system asks the program to end (SIGTERM at a log-out or a shut-down, SIGHUP when its terminal goes, SIGINT
// for Ctrl+C): requested() comes on the event loop, so the program can end as "Exit" ends it, keeping its list and
// its settings. On Windows the end of a session reaches the windows themselves; there this tells nothing.
class TerminationRequests final : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(QObject* parent = nullptr);
    ~TerminationRequests() override;

    struct Impl;

signals:
    void requested();

private:
    std::unique_ptr<Impl> d;
};
