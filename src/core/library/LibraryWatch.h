#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Tells when the library folder changed, whoever changed it: once a burst of changes has settled (a copy of a
// hundred pictures is one change), and at least every few seconds while one goes on.
class LibraryWatch final : public QObject {
    Q_OBJECT
public:
    // How long the folder must stay quiet before the change is told.
    static constexpr int quietMs = 300;
    // The longest a change waits while the folder keeps changing.
    static constexpr int longestWaitMs = 2000;

    explicit LibraryWatch(QObject* parent = nullptr);

    // Watches `folder` instead of whatever was watched; false when it cannot be watched.
    bool watch(const QString& folder);
    const QString& folder() const { return m_folder; }

signals:
    void folderChanged();

private:
    void noticeChange();
    void tellChange();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QElapsedTimer m_burst; // since the first change not yet told
    QString m_folder;
};
