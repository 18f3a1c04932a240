#pragma once

#include <QListView>
#include <QStringListModel>

// `lstPic`: the library's entries as the user sees and chooses them. The entries come from the library; the list
// keeps the selection, the current row and the scroll position on the same names as they change.
class PictureList final : public QListView {
    Q_OBJECT
public:
    explicit PictureList(QWidget* parent = nullptr);

    // Shows `names`; the selection stays on the same name (or goes, with its name) and nothing is chosen.
    void showEntries(const QStringList& names);

    int count() const;
    QString entry(int position) const;
    int selectedIndex() const; // -1 when nothing is selected
    void select(int position);
    QStringList entries() const;

signals:
    // A click on an entry, or the selection moved to it by keyboard.
    void entryChosen(int position);
    // Delete on an entry: the user takes it off the list, leaving its file in the library.
    void takeOffRequested(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QStringListModel m_model;
    bool m_changedByThisPress = false;
    bool m_quiet = false;
};
