#include "core/library/LibraryEntries.h"

#include "core/library/PictureLibrary.h"

#include <QFileInfo>
#include <QSet>

LibraryEntries::LibraryEntries(QObject* parent) : QObject(parent)
{
    connect(&m_watch, &LibraryWatch::folderChanged, this, &LibraryEntries::followFolder);
}

namespace {

// A folder changed within the last second could change again within the same tick of its clock, unseen by a later
// look at its time.
bool settledAt(const QDateTime& changed, const QDateTime& now)
{
    return changed.isValid() && changed.msecsTo(now) >= 1000;
}

} // namespace

void LibraryEntries::readAhead(const QString& folder)
{
    m_readingAhead = folder;
    m_readAhead = std::async(std::launch::async, [folder]() -> std::optional<ReadAhead> {
        // Taken up only if the folder has not changed since: a folder changed just now is read when it is needed.
        const QDateTime changed = QFileInfo(folder).lastModified();
        if (!settledAt(changed, QDateTime::currentDateTime()))
            return std::nullopt;
        int skipped = 0;
        std::optional<QStringList> names = PictureLibrary::listFolder(folder, &skipped);
        if (!names)
            return std::nullopt;
        return ReadAhead{changed, std::move(*names), skipped};
    });
}

bool LibraryEntries::setFolder(const QString& folder)
{
    if (m_readAhead.valid()) {
        std::optional<ReadAhead> read = m_readAhead.get();
        if (read && m_readingAhead == folder && QFileInfo(folder).lastModified() == read->changed) {
            m_folder = folder;
            m_listed = read->names;
            m_listedChange = read->changed;
            m_listedSettled = true;
            show(std::move(read->names));
            noteSkipped(read->skipped);
            return true;
        }
    }
    const QString previous = m_folder;
    m_folder = folder;
    const QDateTime changed = QFileInfo(folder).lastModified();
    if (refresh()) {
        m_listedChange = changed;
        m_listedSettled = settledAt(changed, QDateTime::currentDateTime());
        return true;
    }
    m_folder = previous;
    return false;
}

void LibraryEntries::followChanges()
{
    if (m_folder.isEmpty() || m_watch.folder() == m_folder)
        return;
    m_watch.watch(m_folder); // unwatched, the entries are still right as of their reading
    if (!m_listedSettled || QFileInfo(m_folder).lastModified() != m_listedChange)
        followFolder();
}

bool LibraryEntries::refresh()
{
    int skipped = 0;
    std::optional<QStringList> names = PictureLibrary::listFolder(m_folder, &skipped);
    if (!names)
        return false;
    m_listed = *names;
    show(std::move(*names));
    noteSkipped(skipped);
    return true;
}

bool LibraryEntries::followFolder()
{
    int skipped = 0;
    std::optional<QStringList> names = PictureLibrary::listFolder(m_folder, &skipped);
    if (!names)
        return false;
    show(PictureLibrary::follow(m_entries, m_listed, *names));
    m_listed = std::move(*names);
    noteSkipped(skipped);
    return true;
}

void LibraryEntries::takeOff(const QStringList& names)
{
    const QSet<QString> gone(names.cbegin(), names.cend());
    QStringList left = m_entries;
    left.removeIf([&](const QString& name) { return gone.contains(name); });
    m_listed.removeIf([&](const QString& name) { return gone.contains(name); });
    show(std::move(left));
}

void LibraryEntries::takeOffByUser(const QString& name)
{
    // Still in m_listed: that is how a later look at the folder knows to keep it off.
    QStringList left = m_entries;
    if (left.removeAll(name) > 0)
        show(std::move(left));
}

QString LibraryEntries::entry(int position) const
{
    return position >= 0 && position < count() ? m_entries.at(position) : QString();
}

void LibraryEntries::show(QStringList names)
{
    if (names == m_entries)
        return;
    m_entries = std::move(names);
    emit entriesChanged();
}

void LibraryEntries::noteSkipped(int count)
{
    // Said when it changes only: the folder is read again at every change in it.
    if (count == m_skipped)
        return;
    m_skipped = count;
    emit skippedChanged(count);
}
