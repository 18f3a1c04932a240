#pragma once

#include <QListView>
#include <QStringListModel>

// `lstPic`: the library folder's pictures, as a file list bound to one folder.
class PictureList final : public QListView {
    Q_OBJECT
public:
    explicit PictureList(QWidget* parent = nullptr);

    // Binds the list to `folder` and reads it; false (the list keeping what it had) when it cannot be read.
    bool setFolder(const QString& folder);
    const QString& folder() const { return m_folder; }
    bool refresh();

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
    QStringListModel m_model;
    QString m_folder;
    bool m_changedByThisPress = false;
    bool m_quiet = false;
};
