#pragma once

#include "platform/Autostart.h"
#include "platform/FileStatus.h"

#include <QByteArray>

#include <optional>

// An entry the session reads from a file of the user's, as Linux (XDG autostart) and macOS (LaunchAgents) keep it;
// the file's format is each system's own. The entry is written whole or not at all, and never through a link: a
// link in its place is refused and left as it is.
class AutostartFile : public Autostart {
public:
    explicit AutostartFile(QString path);

    bool isOn() const override;
    bool turnOn(const QString& programPath, QString* problem) override;
    bool turnOff(QString* problem) override;
    QString where() const override { return m_path; }

protected:
    // What an entry says, as far as starting Tapestrel goes.
    struct Reading {
        QString program;     // the program it starts; empty when it names none
        bool enabled = true; // false when the session is told to skip it
    };
    // The entry that starts `programPath` into the notification area.
    virtual QByteArray entryFor(const QString& programPath) const = 0;
    virtual Reading read(const QByteArray& entry) const = 0;

private:
    struct Found {
        FileStatus::Kind kind = FileStatus::Kind::Missing; // what is at the path itself
        std::optional<Reading> reading; // the entry, through a link too; none when there is none or it is unreadable
        QString unreadable;             // why a file there could not be read
        bool ours() const;
    };
    Found look() const;

    QString m_path;
};
