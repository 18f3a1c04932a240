#include "library/PictureList.h"

#include "library/PictureLibrary.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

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

bool PictureList::setFolder(const QString& folder)
{
    const QString previous = m_folder;
    m_folder = folder;
    if (refresh())
        return true;
    m_folder = previous;
    return false;
}

bool PictureList::refresh()
{
    std::optional<QStringList> names = PictureLibrary::listFolder(m_folder);
    if (!names)
        return false;
    const QString selected = entry(selectedIndex());
    const QScopedValueRollback quiet(m_quiet, true); // re-reading the folder is not a choice of the user
    m_model.setStringList(*names);
    const int again = selected.isEmpty() ? -1 : int(names->indexOf(selected));
    if (again >= 0)
        setCurrentIndex(m_model.index(again));
    return true;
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
        if (position >= 0) {
            const QScopedValueRollback quiet(m_quiet, true);
            m_model.removeRow(position);
            clearSelection();
        }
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
