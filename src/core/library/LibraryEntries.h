#pragma once

#include "core/library/LibraryWatch.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <future>
#include <optional>

// The library's entries: the library folder's pictures as the list shows them. It follows the folder while the
// program runs, whoever adds or deletes pictures there, and keeps off the list what the user took off it.
class LibraryEntries final : public QObject {
    Q_OBJECT
public:
    explicit LibraryEntries(QObject* parent = nullptr);

    // Starts reading `folder` on a thread of its own, for setFolder() to take up: a library of thousands is read
    // while the windows are being made.
    void readAhead(const QString& folder);
    // Binds the entries to `folder` and reads it; false (the entries as they were) when it cannot be read. The
    // folder is followed from followChanges() on.
    bool setFolder(const QString& folder);
    // Starts following the folder's changes, and catches up with any made since it was read. Watching a folder
    // of thousands costs the system milliseconds, so this waits until the window is on screen.
    void followChanges();
    const QString& folder() const { return m_folder; }
    // The folder as it is now, every picture in it.
    bool refresh();
    // Brings the entries up to date with the folder, keeping off them what the user took off. False (the entries
    // as they were) when the folder cannot be read.
    bool followFolder();
    // Takes entries off whose files are known to be gone.
    void takeOff(const QStringList& names);
    // The user takes `name` off the list; its file stays in the library, and the entry stays off while it does.
    void takeOffByUser(const QString& name);
    LibraryWatch& watch() { return m_watch; }

    const QStringList& entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    QString entry(int position) const;

signals:
    void entriesChanged();
    // The count of files in the folder that cannot be entries (PictureLibrary::listFolder) is no longer what it
    // was at the last reading.
    void skippedChanged(int count);

private:
    void show(QStringList names);
    void noteSkipped(int count);

    QString m_folder;
    QStringList m_entries;
    QStringList m_listed; // the folder's names when it was last read
    int m_skipped = 0;    // the files it held then that cannot be entries
    QDateTime m_listedChange; // the folder's last change as setFolder() read it
    bool m_listedSettled = false; // that change was a second old then: none could follow within its clock tick
    LibraryWatch m_watch;
    struct ReadAhead {
        QDateTime changed; // the folder's last change when it was read
        QStringList names;
        int skipped = 0;
    };
    QString m_readingAhead;
    std::future<std::optional<ReadAhead>> m_readAhead;
};
