#pragma once

#include "platform/posix/AutostartFile.h"

// macOS: a LaunchAgent, ~/Library/LaunchAgents/org.example.tapestrel.plist, which launchd runs at every login
// (RunAtLoad) with the program and --tray as its arguments.
class LaunchAgentAutostart final : public AutostartFile {
public:
    explicit LaunchAgentAutostart(const QString& launchAgentsFolder);

protected:
    QByteArray entryFor(const QString& programPath) const override;
    Reading read(const QByteArray& entry) const override;
};
