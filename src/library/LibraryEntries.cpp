/*
 * Keeps the picture names shown for one library folder, and signals entriesChanged whenever they
 * differ. refresh replaces them with a fresh listing. A watched change goes through
 * PictureLibrary::follow, which gets the shown names, the previous listing (m_listed) and the new
 * listing. Names can be taken off both lists, or, for the user, off the shown list only.
 */
#include "library/LibraryEntries.h"

#include "library/PictureLibrary.h"

#include <QSet>

LibraryEntries::LibraryEntries(QObject* parent) : QObject(parent)
{
    connect(&m_watch, &LibraryWatch::folderChanged, this, &LibraryEntries::followFolder);
}

bool LibraryEntries::setFolder(const QString& folder)
{
    const QString previous = m_folder;
    m_folder = folder;
    if (refresh()) {
        m_watch.watch(folder); // unwatched, the entries are still right as of now
        return true;
    }
    // A folder that cannot be listed leaves the object on the old folder, so a later refresh still
    // lists that one.
    m_folder = previous;
    return false;
}

bool LibraryEntries::refresh()
{
    std::optional<QStringList> names = PictureLibrary::listFolder(m_folder);
    if (!names)
        return false;
    m_listed = *names;
    show(std::move(*names));
    return true;
}

bool LibraryEntries::followFolder()
{
    std::optional<QStringList> names = PictureLibrary::listFolder(m_folder);
    if (!names)
        return false;
    show(PictureLibrary::follow(m_entries, m_listed, *names));
    m_listed = std::move(*names);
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
    // A position out of range gives an empty name, not an assertion.
    return position >= 0 && position < count() ? m_entries.at(position) : QString();
}

void LibraryEntries::show(QStringList names)
{
    // No signal when nothing changed, so a folder event that leaves the names as they are reaches
    // no listener.
    if (names == m_entries)
        return;
    m_entries = std::move(names);
    emit entriesChanged();
}
