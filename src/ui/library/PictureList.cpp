#include "ui/library/PictureList.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QSet>

PictureList::PictureList(QWidget* parent) : QListView(parent)
{
    setModel(&m_model);
    setUniformItemSizes(true); // keeps a library of thousands of names quick to show
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    // The selection, not the current row: focus alone makes a row current without anyone choosing it.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this](const QItemSelection& selected) {
        m_changedByThisPress = true;
        if (!selected.indexes().isEmpty() && !m_quiet)
            emit entryChosen(selected.indexes().first().row());
    });
    // A click on the entry that is already chosen loads it again; a click that moved the selection has loaded it.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!m_changedByThisPress && index.isValid())
            emit entryChosen(index.row());
    });
}

void PictureList::showEntries(const QStringList& names)
{
    if (names == entries())
        return;
    if (m_model.rowCount() == 0) {
        // The first fill: nothing selected or scrolled yet to keep.
        const QScopedValueRollback quiet(m_quiet, true);
        m_model.setStringList(names);
        return;
    }
    // Row by row rather than a new list, so the selection, the current row and the scroll position stay with
    // their names.
    const QScopedValueRollback quiet(m_quiet, true);
    const QSet<QString> keep(names.cbegin(), names.cend());
    const QString selected = entry(selectedIndex());
    // Runs of rows that go, from the bottom up so that the rows above keep their numbers.
    const QStringList before = entries();
    for (int row = int(before.size()) - 1; row >= 0;) {
        int first = row;
        while (first >= 0 && !keep.contains(before.at(first)))
            --first;
        if (first < row)
            m_model.removeRows(first + 1, row - first);
        row = first - 1;
    }
    // Runs of names that come, between the names that stayed.
    const QStringList stayed = entries();
    qsizetype next = 0; // the next name that stayed
    for (int at = 0; at < int(names.size());) {
        if (next < stayed.size() && stayed.at(next) == names.at(at)) {
            ++next;
            ++at;
            continue;
        }
        int end = at;
        while (end < int(names.size()) && !(next < stayed.size() && stayed.at(next) == names.at(end)))
            ++end;
        m_model.insertRows(at, end - at);
        for (int row = at; row < end; ++row)
            m_model.setData(m_model.index(row), names.at(row));
        at = end;
    }
    if (entries() == names) {
        // A single-selection view moves the selection on when its row goes; nobody chose that one.
        if (!selected.isEmpty() && !keep.contains(selected))
            clearSelection();
        return;
    }
    // Only if the names shown were out of the folder's order: show the folder's list as it is.
    m_model.setStringList(names);
    const int again = selected.isEmpty() ? -1 : int(names.indexOf(selected));
    if (again >= 0)
        setCurrentIndex(m_model.index(again));
}

int PictureList::count() const { return m_model.rowCount(); }

QString PictureList::entry(int position) const
{
    return position >= 0 && position < count() ? m_model.index(position).data().toString() : QString();
}

int PictureList::selectedIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void PictureList::select(int position)
{
    if (position >= 0 && position < count())
        setCurrentIndex(m_model.index(position));
    else
        clearSelection();
}

QStringList PictureList::entries() const { return m_model.stringList(); }

void PictureList::keyPressEvent(QKeyEvent* event)
{
    // Delete takes the entry off the list on screen; the file stays in the library.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        const int position = selectedIndex();
        if (position >= 0)
            emit takeOffRequested(entry(position));
        return;
    }
    m_changedByThisPress = false;
    QListView::keyPressEvent(event);
}

void PictureList::mousePressEvent(QMouseEvent* event)
{
    m_changedByThisPress = false;
    QListView::mousePressEvent(event);
}
