#include "core/library/LibraryWatch.h"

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
    m_settle.stop();
    m_folder = folder;
    // The folder above tells when the library folder itself is deleted and made again.
    const QString above = QFileInfo(folder).absolutePath();
    if (above != QFileInfo(folder).absoluteFilePath())
        m_watcher.addPath(above);
    return m_watcher.addPath(folder);
}

void LibraryWatch::noticeChange()
{
    if (!m_settle.isActive())
        m_burst.start();
    const qint64 left = longestWaitMs - m_burst.elapsed();
    m_settle.start(int(std::clamp<qint64>(left, 0, quietMs)));
}

void LibraryWatch::tellChange()
{
    // A folder deleted and made again is a new folder to the system: watch it again.
    if (!m_folder.isEmpty() && !m_watcher.directories().contains(m_folder) && QFileInfo(m_folder).isDir())
        m_watcher.addPath(m_folder);
    emit folderChanged();
}
