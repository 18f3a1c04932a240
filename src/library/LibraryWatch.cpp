/*
 * Turns the system's change notices for one folder into a single folderChanged once they settle.
 * Each notice restarts a single-shot timer, and the first notice of a burst starts a clock that
 * caps the total wait.
 */
#include "library/LibraryWatch.h"

#include <QFileInfo>

#include <algorithm>

LibraryWatch::LibraryWatch(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("LibraryWatch"));
    m_settle.setSingleShot(true);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LibraryWatch::noticeChange);
    connect(&m_settle, &QTimer::timeout, this, &LibraryWatch::tellChange);
}

bool LibraryWatch::watch(const QString& folder)
{
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    // Stopped so that a change pending for the old folder is not reported for the new one.
    m_settle.stop();
    m_folder = folder;
    return m_watcher.addPath(folder);
}

void LibraryWatch::noticeChange()
{
    if (!m_settle.isActive())
        m_burst.start();
    // Each notice waits quietMs, but never past longestWaitMs from the burst's start; once that
    // has passed, left is negative and clamps to 0, so the signal goes out at once.
    const qint64 left = longestWaitMs - m_burst.elapsed();
    m_settle.start(int(std::clamp<qint64>(left, 0, quietMs)));
}

void LibraryWatch::tellChange()
{
    // A folder removed and made again is a new folder to the system: watch it again.
    if (!m_folder.isEmpty() && m_watcher.directories().isEmpty() && QFileInfo(m_folder).isDir())
        m_watcher.addPath(m_folder);
    emit folderChanged();
}
