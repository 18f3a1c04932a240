#pragma once

#include "library/LibraryWatch.h"

#include <QListView>
#include <QStringListModel>

// `lstPic`: the library folder's pictures, as a file list bound to one folder. It follows the folder while the
// program runs, whoever adds or deletes pictures there.
class PictureList final : public QListView {
    Q_OBJECT
public:
    explicit PictureList(QWidget* parent = nullptr);

    // Binds the list to `folder` and reads it; false (the list keeping what it had) when it cannot be read.
    bool setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }
    // Shows the folder as it is now.
    bool refresh();
    // Brings the list up to date with the folder, keeping off it what the user took off; the selection stays on
    // the same name and nothing is chosen. False (the list as it was) when the folder cannot be read.
    bool followFolder();
    // Takes entries off the list whose files are known to be gone.
    void takeOff(const QStringList& names);
    LibraryWatch& watch() { return m_watch; }

    int count() const;
    QString entry(int position) const;
    int selectedIndex() const; // -1 when nothing is selected
    void select(int position);
    QStringList entries() const;

signals:
    // A click on an entry, or the selection moved to it by keyboard.
    void entryChosen(int position);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showNames(const QStringList& names);

    QStringListModel m_model;
    QString m_folder;
    QStringList m_listed; // the folder's names when it was last read
    LibraryWatch m_watch;
    bool m_changedByThisPress = false;
    bool m_quiet = false;
};
